// The settings store: the file's text, its salvage, and write-through with a backup.
#include "platform/settings.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

namespace {

const char* const kMain = "settings.json";
const char* const kBackup = "settings.json.bak";
constexpr size_t kMaxSalvagedKey = 128;

bool IntInRange(double d) { return std::isfinite(d) && d >= double(INT_MIN) && d < double(INT_MAX) + 1.0; }
bool FloatInRange(double d) { return std::isfinite(d) && std::fabs(d) <= double(FLT_MAX); }

// Reads one number value of a parsed section; false when it is of the wrong kind or out of range.
bool IntOf(const json& v, int& out) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        long long n = v.get<long long>();
        if (n < INT_MIN || n > INT_MAX) return false;
        out = int(n);
        return true;
    }
    if (v.is_number_unsigned()) {
        unsigned long long n = v.get<unsigned long long>();
        if (n > (unsigned long long)INT_MAX) return false;
        out = int(n);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!IntInRange(d)) return false;
        out = int(d);  // toward zero, as a whole number
        return true;
    }
    return false;
}
bool FloatOf(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!FloatInRange(d)) return false;
    out = float(d);
    return true;
}

// The "key": number pairs that can still be seen in a text that no longer parses (cut short by a
// crash, say). Each pair belongs to the section whose "ints": { or "floats": { came last before
// it; pairs before any section are of no known kind and are left out. A number must be followed
// by a comma or a closing brace: a number cut short at the end of the text may have lost digits.
// NOTE: a plain scan, not a regular expression: the library's matcher recurses once per
// character, and a damaged file with a long run of digits or spaces overflowed the stack.
void Salvage(const std::string& text, SettingsText& out) {
    out.whole = false;
    enum class Section { None, Ints, Floats } section = Section::None;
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
        // A string: up to the next quote that no backslash escapes.
        size_t k = at + 1;
        bool escaped = false;
        while (k < n && text[k] != '"') {
            if (text[k] == '\\') {
                escaped = true;
                ++k;
            }
            ++k;
        }
        if (k >= n) break;  // the text ends inside a string
        size_t next = k + 1;
        std::string key = text.substr(at + 1, k - at - 1);
        size_t i = spaces(k + 1);
        if (i < n && text[i] == ':') {
            i = spaces(i + 1);
            if (i < n && text[i] == '{' && (key == "ints" || key == "floats")) {
                section = key == "ints" ? Section::Ints : Section::Floats;
                next = i + 1;
            } else if (section != Section::None && !escaped && key.size() <= kMaxSalvagedKey &&
                       IsValidSettingsKey(key)) {
                size_t numStart = i;
                if (i < n && text[i] == '-') ++i;
                size_t intEnd = digits(i);
                bool ok = intEnd > i;
                i = intEnd;
                if (ok && i < n && text[i] == '.') {
                    size_t frac = digits(i + 1);
                    ok = frac > i + 1;
                    i = frac;
                }
                if (ok && i < n && (text[i] == 'e' || text[i] == 'E')) {
                    size_t e = i + 1;
                    if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
                    size_t expEnd = digits(e);
                    ok = expEnd > e;
                    i = expEnd;
                }
                size_t numEnd = i;
                i = spaces(i);
                if (ok && i < n && (text[i] == ',' || text[i] == '}')) {
                    next = i;
                    double d = std::strtod(text.substr(numStart, numEnd - numStart).c_str(), nullptr);
                    if (section == Section::Ints && IntInRange(d))
                        out.ints[key] = int(d);
                    else if (section == Section::Floats && FloatInRange(d))
                        out.floats[key] = float(d);
                }
            }
        }
        at = text.find('"', next);
    }
}

}  // namespace

bool IsValidSettingsKey(const std::string& key) {
    if (key.empty()) return false;
    // Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
    // beyond U+10FFFF. The file's writer refuses anything else.
    const auto* s = reinterpret_cast<const unsigned char*>(key.data());
    const size_t n = key.size();
    for (size_t i = 0; i < n;) {
        unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else
            return false;
        if (i + len > n) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

SettingsText ReadSettingsText(const std::string& text) {
    SettingsText out;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Salvage(text, out);
        return out;
    }
    for (const char* name : {"ints", "floats"}) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        if (!it->is_object()) {
            out.whole = false;
            continue;
        }
        const bool ints = name[0] == 'i';
        for (auto& [k, v] : it->items()) {
            int iv = 0;
            float fv = 0;
            const bool kept = IsValidSettingsKey(k) && (ints ? IntOf(v, iv) : FloatOf(v, fv));
            if (!kept)
                out.whole = false;  // a bad key, or a value of the wrong kind or out of range: it falls back
            else if (ints)
                out.ints[k] = iv;
            else
                out.floats[k] = fv;
        }
    }
    return out;
}

std::string WriteSettingsText(const std::map<std::string, int>& ints,
                              const std::map<std::string, float>& floats) {
    json j;
    j["ints"] = json::object();
    j["floats"] = json::object();
    for (auto& [k, v] : ints) j["ints"][k] = v;
    for (auto& [k, v] : floats) j["floats"][k] = v;
    return j.dump(1);
}

Settings& Settings::Get() {
    static Settings s;
    return s;
}

void Settings::OpenInMemory() {
    memory_ = true;
    files_.reset();
    path_.clear();
    ints_.clear();
    floats_.clear();
    warnings_ = 0;
    damaged_ = false;
    writable_ = true;
    backupWritable_ = true;
    mainText_.clear();
    haveMainText_ = false;
    writeWarned_ = false;
}

void Settings::warn(const std::string& message) {
    LogWarning(message);
    ++warnings_;
}

void Settings::Open(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogWarning("cannot create save folder " + dir + ": " + ec.message());
    Open(DiskSettingsFiles(dir));
}

void Settings::Open(std::unique_ptr<SettingsFiles> files) {
    OpenInMemory();
    if (!files) return;
    memory_ = false;
    files_ = std::move(files);
    path_ = files_->Where(kMain);
    using Status = SettingsFiles::Status;
    const SettingsFiles::Content main = files_->Read(kMain);
    const SettingsFiles::Content backup = files_->Read(kBackup);
    const std::string bakPath = files_->Where(kBackup);
    backupWritable_ = backup.status != Status::Unreadable;
    SettingsText fromBackup;
    if (backup.status == Status::Ok) fromBackup = ReadSettingsText(backup.text);
    auto takeBackup = [&] {
        ints_ = fromBackup.ints;
        floats_ = fromBackup.floats;
    };

    if (main.status == Status::Missing) {
        // A first run, or a crash between writing the backup and the new file: try the backup.
        if (backup.status == Status::Ok) {
            takeBackup();
            warn("settings file " + path_ + " is missing; using its backup");
        } else if (backup.status == Status::Unreadable) {
            warn("settings file " + path_ + " is missing and its backup " + bakPath + " cannot be read (" +
                 backup.why + "); starting afresh, the backup is left as it is");
        }
        return;
    }
    if (main.status == Status::Unreadable) {
        // Never written over: what it holds may be whole, only out of reach for now.
        writable_ = false;
        if (backup.status == Status::Ok) takeBackup();
        warn("settings file " + path_ + " cannot be read (" + main.why + "); " +
             (backup.status == Status::Ok ? "playing from its backup" : "it has no usable backup") +
             " and nothing is written over it, so progress in this run is not kept");
        return;
    }
    SettingsText read = ReadSettingsText(main.text);
    ints_ = read.ints;
    floats_ = read.floats;
    if (read.whole) {
        mainText_ = main.text;
        haveMainText_ = true;
        if (backup.status == Status::Unreadable)
            warn("settings backup " + bakPath + " cannot be read (" + backup.why + "); it is left as it is");
        return;
    }
    damaged_ = true;
    // What the damaged file still holds wins; the backup fills in only what it lost.
    size_t filled = 0;
    if (backup.status == Status::Ok) {
        for (auto& [k, v] : fromBackup.ints) filled += ints_.emplace(k, v).second;
        for (auto& [k, v] : fromBackup.floats) filled += floats_.emplace(k, v).second;
    }
    const std::string kept = std::to_string(read.ints.size() + read.floats.size());
    if (backup.status == Status::Ok)
        warn("settings file " + path_ + " is damaged; kept its " + kept + " readable values and took " +
             std::to_string(filled) + " from its backup");
    else
        warn("settings file " + path_ + " is damaged and has no usable backup; kept " + kept +
             " readable values");
}

void Settings::save() {
    if (memory_ || !files_ || !writable_) return;
    std::string text;
    try {
        text = WriteSettingsText(ints_, floats_);
    } catch (const std::exception& e) {  // not expected: every key is checked on the way in
        LogWarning(std::string("settings cannot be written: ") + e.what());
        return;
    }
    std::string why;
    // The previous file becomes the backup, written the same way, so that at every moment both
    // are whole. NOTE: a damaged file is not kept as the backup: the backup that filled it in
    // stays until a sound file has replaced the damaged one.
    if (!damaged_ && haveMainText_ && backupWritable_ && !files_->Write(kBackup, mainText_, why)) {
        if (!writeWarned_) LogWarning("cannot write settings backup: " + why);
        writeWarned_ = true;
    }
    if (!files_->Write(kMain, text, why)) {
        if (!writeWarned_) LogWarning("cannot write settings file " + path_ + ": " + why);
        writeWarned_ = true;
        return;
    }
    writeWarned_ = false;
    mainText_ = std::move(text);
    haveMainText_ = true;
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
    if (!IsValidSettingsKey(key)) {
        LogWarning("settings: refused a key that is empty or not UTF-8");
        return;
    }
    auto it = ints_.find(key);
    if (it != ints_.end() && it->second == v) return;
    ints_[key] = v;
    save();
}
void Settings::SetFloat(const std::string& key, float v) {
    if (!IsValidSettingsKey(key)) {
        LogWarning("settings: refused a key that is empty or not UTF-8");
        return;
    }
    if (!std::isfinite(v)) {
        // It would not read back: the file has no way to write it.
        LogWarning("settings: refused " + key + " = " + std::to_string(v) + " (not a finite number)");
        return;
    }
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
