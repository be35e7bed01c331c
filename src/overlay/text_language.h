#pragma once
// The language the Unicode text mode typesets a subtitle file in: the file's
// pair "orvanta:language" (a BCP 47 tag such as "ur"), or else the one its
// Arabic-script letters tell: Urdu, Persian or Arabic.

#include <string>
#include <string_view>
#include <unordered_map>

// The subtitle-file pair that names the language.
inline constexpr std::string_view kLanguageKey = "orvanta:language";

// Whether `tag` has the form of a BCP 47 language tag: a language of 2 to 8
// letters, then subtags of 1 to 8 letters and digits, joined by hyphens.
bool isLanguageTag(std::string_view tag);

// "ur" when the text holds a letter only Urdu uses among the three, else "fa"
// when it holds one Persian uses and Arabic does not, else "ar" when it holds
// Arabic script, else "".
std::string languageOfLetters(std::string_view text);

// The language of a loaded subtitle table: its "orvanta:language" when that
// is a language tag, else the one the letters of all its texts tell.
std::string subtitleLanguage(const std::unordered_map<std::string, std::string>& entries);
