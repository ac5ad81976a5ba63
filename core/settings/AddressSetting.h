// An address the program names to the user (the maker's home page, its support form) is a setting: a
// value of the settings key, read with the default-user fallback, else the built-in default.
#pragma once

#include <QString>

// The trimmed value `name` of the settings key; `fallback` when it is missing or blank.
QString AddressSetting(const char16_t* name, const char16_t* fallback);
