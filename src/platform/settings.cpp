// The settings store: JSON file, atomic write-through, backup, tolerant loading.
#include "platform/settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "platform/scene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

Settings& Settings::Get() {
    static Settings s;
    return s;
}

void Settings::OpenInMemory() {
    memory_ = true;
    dir_.clear();
    path_.clear();
    ints_.clear();
    floats_.clear();
    warnings_ = 0;
    damaged_ = false;
}

void Settings::Open(const std::string& dir) {
    OpenInMemory();
    memory_ = false;
    dir_ = dir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogWarning("cannot create save folder " + dir + ": " + ec.message());
    path_ = (fs::path(dir) / "settings.json").string();
    if (!fs::exists(path_)) {
        // A first run, or a crash between writing the backup and the rename: try the backup.
        if (fs::exists(path_ + ".bak") && load(path_ + ".bak")) {
            LogWarning("settings file " + path_ + " is missing; using its backup");
            ++warnings_;
        }
        return;
    }
    if (load(path_)) return;
    ++warnings_;
    damaged_ = true;
    std::map<std::string, int> keepI = ints_;
    std::map<std::string, float> keepF = floats_;
    if (fs::exists(path_ + ".bak") && load(path_ + ".bak")) {
        // Values still readable in the damaged file win over older backup values.
        for (auto& [k, v] : keepI) ints_[k] = v;
        for (auto& [k, v] : keepF) floats_[k] = v;
        LogWarning("settings file " + path_ + " is damaged; restored from its backup");
    } else {
        ints_ = keepI;
        floats_ = keepF;
        LogWarning("settings file " + path_ + " is damaged and has no usable backup; kept " +
                   std::to_string(ints_.size() + floats_.size()) + " readable values");
    }
}

// Reads what it can; answers false when the file was not a complete, well-formed store.
bool Settings::load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        salvage(text);
        return false;
    }
    bool clean = true;
    auto readSection = [&](const char* name, bool asInt) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (!it->is_object()) {
            clean = false;
            return;
        }
        for (auto& [k, v] : it->items()) {
            if (!v.is_number()) {
                clean = false;
                continue;
            }
            double d = v.get<double>();
            if (!std::isfinite(d)) {
                clean = false;
                continue;
            }
            if (asInt) {
                if (d > 2147483647.0 || d < -2147483648.0) {
                    clean = false;
                    continue;
                }
                ints_[k] = int(d);
            } else {
                floats_[k] = float(d);
            }
        }
    };
    readSection("ints", true);
    readSection("floats", false);
    return clean;
}

// Reads the "key": number pairs that can still be seen in a file that is no longer well-formed
// (truncated by a crash, say); a pair after "floats" is a float, before it an int.
// NOTE: a plain scan, not a regular expression: the library's matcher recurses once per
// character, and a damaged file with a long run of digits or spaces overflowed the stack.
void Settings::salvage(const std::string& text) {
    size_t floatsAt = text.find("\"floats\"");
    const size_t n = text.size();
    auto digits = [&](size_t i) {
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        return i;
    };
    auto spaces = [&](size_t i) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        return i;
    };
    size_t at = text.find('"');
    while (at != std::string::npos) {
        // "key": a quote, 1 to 64 characters other than a quote or a backslash, a quote.
        size_t k = at + 1;
        while (k < n && k - at <= 65 && text[k] != '"' && text[k] != '\\') ++k;
        size_t next = at + 1;
        if (k < n && text[k] == '"' && k - at >= 2 && k - at <= 65) {
            std::string key = text.substr(at + 1, k - at - 1);
            size_t i = spaces(k + 1);
            if (i < n && text[i] == ':') {
                i = spaces(i + 1);
                size_t numStart = i;
                if (i < n && text[i] == '-') ++i;
                size_t intEnd = digits(i);
                bool ok = intEnd > i;
                i = intEnd;
                if (ok && i < n && text[i] == '.') {
                    size_t frac = digits(i + 1);
                    if (frac > i + 1) i = frac;  // a point without digits ends the number before it
                }
                if (ok && i < n && (text[i] == 'e' || text[i] == 'E')) {
                    size_t e = i + 1;
                    if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
                    size_t expEnd = digits(e);
                    if (expEnd > e) i = expEnd;
                }
                size_t numEnd = i;
                i = spaces(i);
                if (ok && i < n && (text[i] == ',' || text[i] == '}')) {
                    next = i;
                    double d = std::strtod(text.substr(numStart, numEnd - numStart).c_str(), nullptr);
                    bool isFloat = floatsAt != std::string::npos && at > floatsAt;
                    if (key != "ints" && key != "floats" && std::isfinite(d)) {
                        if (isFloat)
                            floats_[key] = float(d);
                        else if (d <= 2147483647.0 && d >= -2147483648.0)
                            ints_[key] = int(d);
                    }
                }
            }
        }
        at = text.find('"', next);
    }
}

void Settings::save() {
    if (memory_ || path_.empty()) return;
    json j;
    j["ints"] = json::object();
    j["floats"] = json::object();
    for (auto& [k, v] : ints_) j["ints"][k] = v;
    for (auto& [k, v] : floats_) j["floats"][k] = v;
    std::string text = j.dump(1);
    std::string tmp = path_ + ".tmp";
    {
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) {
            LogWarning("cannot write settings file " + tmp);
            return;
        }
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        ok = std::fflush(f) == 0 && ok;
#if defined(__unix__)
        ::fsync(::fileno(f));
#endif
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            LogWarning("cannot write settings file " + tmp);
            return;
        }
    }
    std::error_code ec;
    // NOTE: a damaged file is not kept as the backup: the backup it was restored from stays until
    // a sound file has replaced the damaged one.
    if (!damaged_ && fs::exists(path_))
        fs::copy_file(path_, path_ + ".bak", fs::copy_options::overwrite_existing, ec);
    fs::rename(tmp, path_, ec);
    if (ec)
        LogWarning("cannot replace settings file " + path_ + ": " + ec.message());
    else
        damaged_ = false;
}

bool Settings::HasKey(const std::string& key) const { return ints_.count(key) || floats_.count(key); }
int Settings::GetInt(const std::string& key, int def) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? def : it->second;
}
float Settings::GetFloat(const std::string& key, float def) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? def : it->second;
}
void Settings::SetInt(const std::string& key, int v) {
    auto it = ints_.find(key);
    if (it != ints_.end() && it->second == v) return;
    ints_[key] = v;
    save();
}
void Settings::SetFloat(const std::string& key, float v) {
    auto it = floats_.find(key);
    if (it != floats_.end() && it->second == v) return;
    floats_[key] = v;
    save();
}
void Settings::DeleteKey(const std::string& key) {
    if (ints_.erase(key) + floats_.erase(key)) save();
}
void Settings::DeleteAll() {
    ints_.clear();
    floats_.clear();
    save();
}

}  // namespace eng
