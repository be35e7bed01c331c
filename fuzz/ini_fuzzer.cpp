// The INI parser on arbitrary bytes. A parse either succeeds or throws one of
// the layer's own messages; every typed lookup on what was parsed does the
// same; and what the writer makes of a parsed file parses back to the same
// content.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "config/ini_reader.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

void require(bool condition) {
    if (!condition) std::abort();
}

std::optional<inih::INIReader> parse(const std::string& bytes) {
    if (bytes.empty()) return inih::INIReader();  // fmemopen takes no empty buffer
    std::string buffer = bytes;
    std::FILE* file = fmemopen(buffer.data(), buffer.size(), "r");
    require(file != nullptr);
    std::optional<inih::INIReader> ini;
    try {
        ini.emplace(file);
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        require(startsWith(message, "parse error on line no: ") || startsWith(message, "duplicate key '") ||
                message == "memory alloc error");
    }
    std::fclose(file);
    return ini;
}

void checkLookups(const inih::INIReader& ini, const std::string& section, const std::string& name,
                  const std::string& value) {
    require(ini.Get<std::string>(section, name) == value);
    try {
        ini.Get<bool>(section, name);
    } catch (const std::runtime_error& e) {
        require(std::string(e.what()).ends_with("' is not a valid boolean value."));
    }
    try {
        ini.Get<float>(section, name);
    } catch (const std::runtime_error& e) {
        require(e.what() == "cannot parse value '" + value + "' to type<T>.");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<inih::INIReader> ini = parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!ini) return 0;

    for (const std::string& section : ini->Sections()) {
        for (const auto& [name, value] : ini->Get(section)) checkLookups(*ini, section, name, value);
    }

    std::ostringstream written;
    ini->Write(written);
    const std::optional<inih::INIReader> again = parse(written.str());
    require(again.has_value());
    require(again->Sections() == ini->Sections());
    for (const std::string& section : ini->Sections()) require(again->Get(section) == ini->Get(section));
    return 0;
}
