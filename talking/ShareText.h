#pragma once
// The words the talking scene shares and the store link it rates through, built from
// the app's identifier so a rebranded build shares its own page.
#include <string>

inline constexpr const char* kShareSubject = "Share to Friends";
inline constexpr const char* kShareChooserTitle = "Share via...";

// "market://details?id=" + the app's identifier.
std::string StoreLink();
// The invitation with the store link, as the share sheet receives it.
std::string ShareLinkText();
