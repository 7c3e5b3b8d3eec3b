#pragma once
// Every key the game remembers between runs, and the game-wide tuning values that are
// not remembered (level tables, continue price, ad spacing, the coin-change event and
// the guard that tells a touch meant for the interface from a touch on the world).
// Static for the whole run; a new engine resets the values (tests start clean).
#include <array>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

class PlayerPrefsKey {
 public:
  // Raised with the new balance after every coin change.
  using StateChange = engine::Event<int>;

  static engine::Rect SafeArea;
  static bool IsGameOver;
  static int RestartCoin;
  static int AddWater;
  static StateChange CoinChange;
  static int MaxLevel;
  static std::array<int, 19> PlayerLevelExp;
  static std::array<int, 20> PlayerLevelDamage;
  static int CurrentAdsNumber;
  static int ShowAdsNumber;
  static float MoreCloseTime;

  static int GetGameCoins();
  static void AddGameCoins(int Coins);

  static bool HaveRate();
  static void HaveRate(bool value);  // stores 1 whatever is assigned
  static int PlayerLevel();
  static void PlayerLevel(int value);
  static int PlayerCurrentExp();
  static void PlayerCurrentExp(int value);
  static int PlayerAttack();

  // Ad spacing: reading answers whether an optional interstitial may show now, and
  // counts the chance when it may not.
  static bool CanShowAds();
  static void AddShowNumber();

  static std::string LastLoadingAdsTime();
  static void LastLoadingAdsTime(const std::string& ignored);  // stores the current local time

  static bool IsMouseOverUGUI();

  static bool IsAutoWeather();
  static void IsAutoWeather(bool value);
  static int WeatherID();
  static void WeatherID(int value);

  // The default of a key of the game's key table, as text ("200" for "GameCoins"); empty
  // for keys without a fixed default (built keys, "bstscr").
  static std::optional<std::string> DefaultValue(const std::string& key);

  // Restores the initial values of the static fields (a new engine does this).
  static void ResetStatics();
};
