#include "systemd_unit_posix.h"

#include <cctype>

#include "../command_line.h"
#include "systemd_environment_posix.h"

namespace zemora::platform {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// The lines of a text, each without its line feed.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        result.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return result;
}

bool isKeyLine(std::string_view line, std::string_view key) {
    line = trimmed(line);
    if (!line.starts_with(key)) {
        return false;
    }
    return trimmed(line.substr(key.size())).starts_with('=');
}

// Whether a trimmed line is "[section]". Compared in place: building "[" + section + "]"
// trips a false -Werror=restrict in GCC 12's inlined string concatenation at -O3.
bool isSectionHeader(std::string_view bare, std::string_view section) {
    return bare.size() == section.size() + 2 && bare.front() == '[' && bare.back() == ']' &&
           bare.substr(1, section.size()) == section;
}

std::string valueOf(std::string_view line) {
    return std::string(trimmed(line.substr(line.find('=') + 1)));
}

}  // namespace

std::string unitFileName(std::string_view serviceName) {
    std::string name;
    for (std::size_t i = 0; i < serviceName.size(); ++i) {
        const auto c = static_cast<unsigned char>(serviceName[i]);
        if (i > 0 && std::isupper(c) &&
            std::islower(static_cast<unsigned char>(serviceName[i - 1]))) {
            name += '-';
        }
        name += static_cast<char>(std::tolower(c));
    }
    return name + ".service";
}

std::string systemdWord(std::string_view word) {
    const bool needsQuotes =
        word.empty() || word.find_first_of(" \t\n\"'\\;") != std::string_view::npos;
    std::string out = needsQuotes ? "\"" : "";
    for (const char c : word) {
        switch (c) {
            case '%':
                out += "%%";
                break;
            case '$':
                out += "$$";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    if (needsQuotes) {
        out += '"';
    }
    return out;
}

std::vector<std::string> systemdWords(std::string_view value) {
    std::vector<std::string> words;
    std::string current;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char escaped = value[++i];
            current += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            inWord = true;
        } else if ((c == '%' || c == '$') && i + 1 < value.size() && value[i + 1] == c) {
            current += c;
            ++i;
            inWord = true;
        } else if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                current += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) {
                words.push_back(std::move(current));
                current.clear();
                inWord = false;
            }
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(current));
    }
    return words;
}

std::string execStartFor(std::string_view commandLine) {
    std::string value;
    for (const auto& word : splitCommandLine(commandLine)) {
        if (!value.empty()) {
            value += ' ';
        }
        value += systemdWord(word);
    }
    return value;
}

std::string commandLineOfExecStart(std::string_view execStart) {
    // Prefixes such as "-" or "+" before the program change how systemd runs it, not what.
    auto value = trimmed(execStart);
    while (!value.empty() &&
           std::string_view("-@:+!").find(value.front()) != std::string_view::npos) {
        value.remove_prefix(1);
    }
    const auto words = systemdWords(value);
    return joinCommandLine(words);
}

std::string unitFileText(const ServiceSettings& settings) {
    std::string text;
    text += "# " + settings.displayName + "\n";
    text += "# Written by zemora-service install; uninstall removes it.\n";
    text += "[Unit]\n";
    text += "Description=" + settings.description + "\n";
    text += "\n[Service]\n";
    text += "Type=simple\n";
    text += "ExecStart=" + execStartFor(settings.commandLine) + "\n";
    text +=
        std::string("Environment=") + kServiceManagerVariable + "=" + kServiceManagerValue + "\n";
    text += "Restart=no\n";
    text += "\n[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

std::optional<std::string> unitValue(std::string_view unitText, std::string_view section,
                                     std::string_view key) {
    bool inSection = false;
    for (const auto line : lines(unitText)) {
        const auto bare = trimmed(line);
        if (bare.starts_with('[')) {
            inSection = isSectionHeader(bare, section);
        } else if (inSection && isKeyLine(line, key)) {
            return valueOf(line);
        }
    }
    return std::nullopt;
}

std::string withExecStart(std::string_view unitText, std::string_view execStart) {
    const std::string newLine = "ExecStart=" + std::string(execStart) + "\n";
    const auto all = lines(unitText);
    bool hadOne = false;
    bool inService = false;
    for (const auto line : all) {
        const auto bare = trimmed(line);
        if (bare.starts_with('[')) {
            inService = bare == "[Service]";
        } else if (inService && isKeyLine(line, "ExecStart")) {
            hadOne = true;
        }
    }
    std::string out;
    bool written = false;
    inService = false;
    for (const auto line : all) {
        const auto bare = trimmed(line);
        if (bare.starts_with('[')) {
            inService = bare == "[Service]";
            out += std::string(line) + "\n";
            if (inService && !hadOne && !written) {
                out += newLine;
                written = true;
            }
            continue;
        }
        if (inService && isKeyLine(line, "ExecStart")) {
            // The first one is replaced where it stands; any further ones go, since a simple
            // service runs exactly one command.
            if (!written) {
                out += newLine;
                written = true;
            }
            continue;
        }
        out += std::string(line) + "\n";
    }
    if (!written) {
        out += "\n[Service]\n" + newLine;
    }
    return out;
}

}  // namespace zemora::platform
