#pragma once
// The file steps of a settings save.
//
// writeFileAtomically replaces a file's content as a whole. The new content goes to a temporary
// file beside the target, which takes the target's place in one step only once
// every byte of it was written; on any failure the old file stays as it was.

#include <functional>
#include <ostream>
#include <string>

// `path` is UTF-8. The stream is opened in its default (text) mode. Returns
// false, leaving no temporary file behind, when any step fails; `why` (when
// given) then says which step failed and why, in words for the player.
bool writeFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent,
                         std::string* why = nullptr);

// Copies the file at `from` to `to` byte for byte, replacing a file there.
// Returns false when it cannot; `why` (when given) then says why.
bool copyFileReplacing(const std::string& from, const std::string& to, std::string* why = nullptr);
