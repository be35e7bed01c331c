/*
 * Turns the argument list into DemoOptions. The first argument picks the build. Each later
 * argument is either a --option or a FRAME:EVENT entry, and events are appended in the order
 * given. The first malformed argument stops parsing with an error naming it, and the options
 * filled in so far keep their values. Every number goes through one strict unsigned parser, so
 * signs, trailing text and out-of-range values are rejected rather than clamped. A final pass
 * raises the frame count to the last event's frame and rejects png captures of a pass or window
 * that will not be drawn.
 */
#include "demo_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// A leading sign is rejected by hand because strtoull accepts "-1" and wraps it to a huge value.
// errno catches overflow of unsigned long long, *end catches trailing text and max enforces the
// caller's range. For example, "12x" fails at *end, and "4294967296" fails against max 0xFFFFFFFF.
bool parseNumber(const std::string& text, int base, unsigned long long max, std::uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

// The cap of 0x7FFFFFFF keeps the cast to int from going negative. "0" is accepted, so callers
// that need a positive value check for it themselves.
bool parseInt(const std::string& text, int& out) {
    std::uint64_t value = 0;
    if (!parseNumber(text, 10, 0x7FFFFFFF, value)) return false;
    out = int(value);
    return true;
}

// "0x..." is hexadecimal, anything else decimal.
bool parseU32(const std::string& text, std::uint32_t& out) {
    std::uint64_t value = 0;
    // The size must be above 2, so "0x" alone is parsed as decimal and fails at the 'x'. "0x1F" is
    // read as hexadecimal "1F", which gives 31.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!parseNumber(hex ? text.substr(2) : text, hex ? 16 : 10, 0xFFFFFFFF, value)) return false;
    out = std::uint32_t(value);
    return true;
}

// Splits at the first separator. "1280x720" gives 1280 and 720, while "1280x720x2" fails because
// "720x2" has trailing text.
bool parsePair(const std::string& text, char separator, int& a, int& b) {
    const auto at = text.find(separator);
    return at != std::string::npos && parseInt(text.substr(0, at), a) && parseInt(text.substr(at + 1), b);
}

// Parses FRAME:NAME[=VALUE] with a frame of at least 1. Each name decides whether a value is
// required, allowed or forbidden. kind is set before the value is checked, which is harmless
// because a false return discards the event.
bool parseEvent(const std::string& arg, DemoEvent& event) {
    const auto colon = arg.find(':');
    if (colon == std::string::npos || !parseInt(arg.substr(0, colon), event.frame) || event.frame < 1)
        return false;
    const std::string spec = arg.substr(colon + 1);
    const auto equals = spec.find('=');
    // Without '=', substr(0, npos) takes the whole spec as the name and value stays empty.
    const std::string name = spec.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? spec.substr(equals + 1) : std::string();

    if (name == "voice") {
        event.kind = EventKind::voice;
        return hasValue && parseU32(value, event.value);
    }
    if (name == "pause" || name == "resume") {
        event.kind = name == "pause" ? EventKind::pause : EventKind::resume;
        return !hasValue || parseU32(value, event.value);
    }
    if (name == "f1") {
        event.kind = EventKind::f1;
        return !hasValue;
    }
    if (name == "key") {
        event.kind = EventKind::key;
        // A virtual-key code must lie between 1 and 255.
        return hasValue && parseU32(value, event.value) && event.value > 0 && event.value < 256;
    }
    if (name == "copy") {
        event.kind = EventKind::copy;
        // The split is at the first comma, so the source cannot contain a comma but the target
        // can. Both parts must be non-empty.
        const auto comma = value.find(',');
        if (!hasValue || comma == std::string::npos) return false;
        event.text = value.substr(0, comma);
        event.target = value.substr(comma + 1);
        return !event.text.empty() && !event.target.empty();
    }
    if (name == "reset" || name == "resize") {
        event.kind = EventKind::reset;
        // "held" takes precedence over a size. With no value, x and y stay 0, which keeps the
        // current size.
        event.held = value == "held";
        return !hasValue || event.held ||
               (parsePair(value, 'x', event.x, event.y) && event.x > 0 && event.y > 0);
    }
    if (name == "recreate") {
        event.kind = EventKind::recreate;
        return !hasValue;
    }
    if (name == "png") {
        // NAME, NAME,pass=K or NAME,second
        event.kind = EventKind::png;
        // Without a comma, substr(0, npos) takes the whole value as the name and source stays 0,
        // which means the frame. "pass=0" is rejected, and "shot,pass=2" gives source 2. A missing
        // value leaves text empty, so the check below fails.
        const auto comma = value.find(',');
        event.text = value.substr(0, comma);
        if (comma != std::string::npos) {
            const std::string source = value.substr(comma + 1);
            if (source == "second")
                event.source = -1;
            else if (source.rfind("pass=", 0) != 0 || !parseInt(source.substr(5), event.source) ||
                     event.source < 1)
                return false;
        }
        return hasValue && !event.text.empty() && event.text.find_first_of("/\\:") == std::string::npos;
    }
    if (name == "sleep") {
        event.kind = EventKind::sleep;
        int ms = 0;
        // The sleep time is capped at 0x7FFFFFFF by parseInt before it is stored.
        if (!hasValue || !parseInt(value, ms)) return false;
        event.value = std::uint32_t(ms);
        return true;
    }
    if (name == "type") {
        event.kind = EventKind::type;
        event.text = value;
        // An empty text ("type=") is accepted. Only the '=' itself is required.
        return hasValue;
    }
    if (name == "click") {
        event.kind = EventKind::click;
        // There is no range check here, so "0,0" is a valid click.
        return hasValue && parsePair(value, ',', event.x, event.y);
    }
    return false;
}

}  // namespace

bool parseDemoOptions(const std::vector<std::string>& args, DemoOptions& options, std::string& error) {
    if (args.empty()) {
        error = "missing build (dx9, dx10 or none)";
        return false;
    }
    if (args[0] == "dx9") {
        options.build = Build::dx9;
    } else if (args[0] == "dx10") {
        options.build = Build::dx10;
    } else if (args[0] == "none") {
        options.build = Build::none;
    } else {
        error = "unknown build: " + args[0];
        return false;
    }

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        // Drops the prefix's length. It is only called after rfind(prefix, 0) == 0 has confirmed
        // that the argument starts with that prefix.
        auto valueOf = [&arg](const char* prefix) {
            return arg.substr(std::char_traits<char>::length(prefix));
        };
        if (arg.rfind("--plugin=", 0) == 0) {
            options.plugin = valueOf("--plugin=");
            ok = !options.plugin.empty();
        } else if (arg == "--no-plugin") {
            options.loadPlugin = false;
        } else if (arg.rfind("--size=", 0) == 0) {
            ok = parsePair(valueOf("--size="), 'x', options.width, options.height) && options.width > 0 &&
                 options.height > 0;
        } else if (arg.rfind("--clear=", 0) == 0) {
            const std::string hex = valueOf("--clear=");
            std::uint64_t value = 0;
            // Exactly six hex digits are required: "3c78b4" passes, while "0x3c78b4" and "FFF"
            // fail. clearColor is written even on failure, but the false result ends parsing.
            ok = hex.size() == 6 && parseNumber(hex, 16, 0xFFFFFF, value);
            options.clearColor = std::uint32_t(value);
        } else if (arg.rfind("--frames=", 0) == 0) {
            ok = parseInt(valueOf("--frames="), options.frames);
        } else if (arg.rfind("--out=", 0) == 0) {
            options.outDir = valueOf("--out=");
            ok = !options.outDir.empty();
        } else if (arg.rfind("--stats-from=", 0) == 0) {
            ok = parseInt(valueOf("--stats-from="), options.statsFrom);
        } else if (arg.rfind("--hook-timeout=", 0) == 0) {
            ok = parseInt(valueOf("--hook-timeout="), options.hookTimeoutSeconds);
        } else if (arg == "--no-foreground") {
            options.noForeground = true;
        } else if (arg.rfind("--passes=", 0) == 0) {
            // The parser rejects a sign, so passes ranges from 0 to 8.
            ok = parseInt(valueOf("--passes="), options.passes) && options.passes <= 8;
        } else if (arg == "--second-window") {
            options.secondWindow = true;
        } else if (arg == "--render-thread") {
            options.renderThread = true;
        } else if (arg == "--busy-site") {
            options.busySite = true;
        } else if (arg.rfind("--", 0) == 0) {
            ok = false;
        } else {
            DemoEvent event;
            ok = parseEvent(arg, event);
            if (ok) options.events.push_back(event);
        }
        if (!ok) {
            error = "bad argument: " + arg;
            return false;
        }
    }
    // This runs after every argument has been read because --passes and --second-window may follow
    // the png event they govern. For example, "5:png=a,pass=3" with --passes=2 fails. --frames=3
    // together with an event at frame 10 gives 10 frames.
    for (const DemoEvent& event : options.events) {
        options.frames = std::max(options.frames, event.frame);
        const bool sourceMissing =
            event.kind == EventKind::png &&
            (event.source > options.passes || (event.source < 0 && !options.secondWindow));
        if (sourceMissing) {
            error = "png of a pass or window that is not drawn: frame " + std::to_string(event.frame);
            return false;
        }
    }
    return true;
}

const char* usageText() {
    return "usage: orvanta_demo dx9|dx10|none [--plugin=PATH] [--no-plugin] [--size=WxH] [--clear=RRGGBB]\n"
           "                    [--frames=N] [--out=DIR] [--stats-from=N] [--hook-timeout=S] "
           "[--no-foreground]\n"
           "                    [--passes=N] [--second-window] [--render-thread] [--busy-site]\n"
           "                    [FRAME:EVENT ...]\n"
           "events: voice=ID  pause[=V]  resume[=V]  f1  key=VK  copy=SRC,DST  reset[=WxH|held]  recreate\n"
           "        png=NAME[,pass=K|,second]  "
           "sleep=MS  type=TEXT  "
           "click=X,Y\n";
}
