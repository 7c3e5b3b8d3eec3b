/*
 * Holds the game's saved values and its static tuning values. Saved values are read from
 * PlayerPrefs on each call, with the default written at the call, while the static fields live in
 * memory and return to their initial values through ResetStatics. Coin changes go through
 * AddGameCoins, which stores the balance before raising CoinChange.
 */
#include "app/PlayerPrefsKey.h"

#include <algorithm>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"

using engine::PlayerPrefs::GetInt;
using engine::PlayerPrefs::SetInt;

engine::Rect PlayerPrefsKey::SafeArea{0, 0, 800, 480};
bool PlayerPrefsKey::IsGameOver = false;
int PlayerPrefsKey::RestartCoin = 20;
int PlayerPrefsKey::AddWater = 5;
PlayerPrefsKey::StateChange PlayerPrefsKey::CoinChange;
int PlayerPrefsKey::MaxLevel = 19;
std::array<int, 19> PlayerPrefsKey::PlayerLevelExp{50,   100,  200,  400,  500,  600,  700,  800,  900, 1000,
                                                   1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900};
// Indexed by player level from 0, so 20 entries cover levels 0 to 19.
std::array<int, 20> PlayerPrefsKey::PlayerLevelDamage{10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                      20, 21, 22, 23, 24, 25, 26, 27, 28, 30};
int PlayerPrefsKey::CurrentAdsNumber = 1;
int PlayerPrefsKey::ShowAdsNumber = 1;
float PlayerPrefsKey::MoreCloseTime = 0;

// Repeats the initial values of the definitions above; change both together, or the first engine
// and later ones would start differently. Coin listeners are dropped too.
void PlayerPrefsKey::ResetStatics() {
  SafeArea = engine::Rect{0, 0, 800, 480};
  IsGameOver = false;
  RestartCoin = 20;
  AddWater = 5;
  CoinChange.Clear();
  MaxLevel = 19;
  PlayerLevelExp = {50, 100, 200, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900};
  PlayerLevelDamage = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};
  CurrentAdsNumber = 1;
  ShowAdsNumber = 1;
  MoreCloseTime = 0;
}

static const bool kResetRegistered = engine::StaticResets::Add(&PlayerPrefsKey::ResetStatics);

int PlayerPrefsKey::GetGameCoins() { return GetInt("GameCoins", 200); }

void PlayerPrefsKey::AddGameCoins(int Coins) {
  (void)kResetRegistered;
  // 64-bit sum: a huge reward must not wrap the balance round to a negative number.
  long long balance = static_cast<long long>(GetGameCoins()) + Coins;
  // A negative amount spends coins, but overspending is not refused: 200 coins minus 250 leaves 0.
  // Callers must check the balance first.
  balance = std::clamp<long long>(balance, 0, std::numeric_limits<int>::max());
  SetInt("GameCoins", static_cast<int>(balance));
  if (CoinChange.HasListeners()) CoinChange.Invoke(GetGameCoins());
}

bool PlayerPrefsKey::HaveRate() { return GetInt("HaveRate", 0) != 0; }
void PlayerPrefsKey::HaveRate(bool) { SetInt("HaveRate", 1); }
int PlayerPrefsKey::PlayerLevel() { return GetInt("PlayerLevel", 0); }
void PlayerPrefsKey::PlayerLevel(int value) { SetInt("PlayerLevel", value); }
int PlayerPrefsKey::PlayerCurrentExp() { return GetInt("PlayerCurrentExp", 0); }
void PlayerPrefsKey::PlayerCurrentExp(int value) { SetInt("PlayerCurrentExp", value); }

int PlayerPrefsKey::PlayerAttack() {
  // A stored level outside the table (an old or edited store) reads as the nearest entry.
  int level = std::clamp(PlayerLevel(), 0, static_cast<int>(PlayerLevelDamage.size()) - 1);
  return PlayerLevelDamage[static_cast<size_t>(level)];
}

// After AddShowNumber, the number of refusals is CurrentAdsNumber - 1. With CurrentAdsNumber at 3,
// two calls return false and the third returns true, and it stays true until AddShowNumber is
// called again.
bool PlayerPrefsKey::CanShowAds() {
  if (ShowAdsNumber >= CurrentAdsNumber) return true;
  ++ShowAdsNumber;
  return false;
}

void PlayerPrefsKey::AddShowNumber() {
  ShowAdsNumber = 1;
  // Stops growing at 10, so at most nine chances are skipped between ads.
  if (CurrentAdsNumber <= 9) ++CurrentAdsNumber;
}

std::string PlayerPrefsKey::LastLoadingAdsTime() { return engine::PlayerPrefs::GetString("LastLoadingAdsTime", ""); }

void PlayerPrefsKey::LastLoadingAdsTime(const std::string&) {
  // AdvertisementDue parses this text back; a format it could not read would make the ad due at
  // every start.
  engine::PlayerPrefs::SetString("LastLoadingAdsTime", engine::Clock::Now().ToString());
}

bool PlayerPrefsKey::IsMouseOverUGUI() {
  // For half a second after MoreCloseTime, input counts as meant for the interface, even with no
  // finger down. Later, just the first touch is tested.
  if (engine::Time::time() - MoreCloseTime <= 0.5f) return true;
  if (engine::Input::touchCount() == 0) return false;
  return engine::Input::IsPointerOverUI(engine::Input::GetTouch(0).fingerId);
}

// Stored inverted: 0 means automatic, so an unset key reads as true.
bool PlayerPrefsKey::IsAutoWeather() { return GetInt("IsAutoWeather", 0) == 0; }
void PlayerPrefsKey::IsAutoWeather(bool value) { SetInt("IsAutoWeather", value ? 0 : 1); }
int PlayerPrefsKey::WeatherID() { return GetInt("WeatherID", 11); }
void PlayerPrefsKey::WeatherID(int value) { SetInt("WeatherID", value); }

// These defaults repeat the ones passed to GetInt and GetString in the getters, so a change is
// needed in both places.
std::optional<std::string> PlayerPrefsKey::DefaultValue(const std::string& key) {
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"GameCoins", "200"}, {"HaveRate", "0"},     {"PlayerLevel", "0"},  {"PlayerCurrentExp", "0"},
      {"LastLoadingAdsTime", ""}, {"WeatherID", "11"}, {"IsAutoWeather", "0"}, {"CurrentSkin", "0"},
      {"MixerName", "Child"}, {"CurrentVolume", "5"}, {"CurrentPoint", "0"}, {"HaveTouch", "0"},
      {"Mode", "0"},          {"CurrentLevel", "0"},  {"Music", "0"},       {"Sound", "0"},
  };
  for (auto& [name, value] : kDefaults)
    if (key == name) return std::string(value);
  // Matches by prefix, since these keys are built with a suffix: "HaveBuy3" gives "0".
  if (key.rfind("HaveBuy", 0) == 0 || key.rfind("PaintState_", 0) == 0) return std::string("0");
  return std::nullopt;
}
