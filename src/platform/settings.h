// The persistent settings store: ints and floats by key, written through to
// DIR/settings.json at once and atomically, the previous file kept as settings.json.bak.
// A missing, truncated or corrupt file falls back to the backup, then to nothing (first run),
// with one warning naming the file; values that can still be read are kept.
#pragma once

#include <map>
#include <string>

namespace eng {

class Settings {
public:
    // The store used by the game; Open() points it at a folder (created if needed).
    static Settings& Get();
    void Open(const std::string& dir);
    void OpenInMemory();  // nothing is written (tests)

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::string& path() const { return path_; }
    int warnings() const { return warnings_; }
    const std::map<std::string, int>& ints() const { return ints_; }
    const std::map<std::string, float>& floats() const { return floats_; }

private:
    bool load(const std::string& file);
    void salvage(const std::string& text);
    void save();
    std::string dir_, path_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    int warnings_ = 0;
    bool memory_ = true;
    bool damaged_ = false;  // the file on disk could not be read whole
};

}  // namespace eng
