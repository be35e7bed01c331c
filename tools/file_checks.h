#pragma once
// The checks on a subtitle file's form: its encoding, and what the plug-in's
// forgiving loader reads differently from how a person reads the file (text
// it skips, keys it can never find, values it takes unquoted, escapes).

#include <string>
#include <string_view>
#include <vector>

#include "check_report.h"
#include "subtitles/subtitle_core.h"

// One pair as the loader read it.
struct CheckedPair {
    std::string key;    // unescaped
    std::string value;  // unescaped: the raw subtitle text
    ScannedPair place;
    bool wins = false;  // the table keeps this value (the key's last pair)
};

// Reads the pairs with the loader's own scan, reporting what it skips and
// where it stops.
std::vector<CheckedPair> readPairs(std::string_view bytes, std::vector<Finding>& findings);
// Byte-order mark and bytes that are not UTF-8.
void checkEncoding(std::string_view bytes, std::vector<Finding>& findings);
// Keys the lookup can never find, repeated keys, both forms of one identifier,
// the text-mode pair and the language pair; marks the pairs whose value the table keeps.
void checkKeys(std::string_view bytes, std::vector<CheckedPair>& pairs, std::vector<Finding>& findings);

// The byte offset in the file of byte `index` of the pair's unescaped value.
std::size_t valueOffset(std::string_view bytes, const CheckedPair& pair, std::size_t index);
// True for "0x" and eight lower-case hexadecimal digits, the keys the lookup makes.
bool isLookupKey(std::string_view key);
