// The persistent settings store: ints and floats by key, written through to DIR/settings.json at
// once and atomically, the previous file kept as settings.json.bak (written the same way).
//
// A damaged file never stops the game and never costs a value that can still be read:
// - a file that does not parse is salvaged value by value, each in its own section; values it lost
//   (and values of the wrong kind or out of range) come from the backup, the rest stays;
// - a file that exists but cannot be read (no permission, not a regular file, over 1 MB) is played
//   from its backup and never written over: this run's progress is then not kept;
// each problem is one warning naming the file.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace eng {

// The two files of the store, behind a seam so that another platform (or a test) can keep them
// elsewhere. Names are "settings.json" and "settings.json.bak".
class SettingsFiles {
public:
    enum class Status { Ok, Missing, Unreadable };
    struct Content {
        Status status = Status::Missing;
        std::string text;  // when Ok
        std::string why;   // when Unreadable: what is wrong with it
    };
    virtual ~SettingsFiles() = default;
    // Reads a whole file; anything that is not a regular file of at most kMaxBytes is Unreadable.
    virtual Content Read(const std::string& name) = 0;
    // Replaces a file so that at every moment either the old or the new text is there whole.
    virtual bool Write(const std::string& name, const std::string& text, std::string& why) = 0;
    // Where a file is, for messages.
    virtual std::string Where(const std::string& name) const = 0;

    static constexpr size_t kMaxBytes = 1 << 20;
};

// The files in a folder of the local file system: temp file, fsync, rename.
std::unique_ptr<SettingsFiles> DiskSettingsFiles(const std::string& dir);

// What a settings text holds.
struct SettingsText {
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    bool whole = true;  // well-formed, and every value of its section's kind and in range
};
// Reads a store's text; a text that does not parse is salvaged pair by pair.
SettingsText ReadSettingsText(const std::string& text);
// The file's text for these values; it reads back to the same values.
std::string WriteSettingsText(const std::map<std::string, int>& ints,
                              const std::map<std::string, float>& floats);
// A key the file can hold: non-empty UTF-8.
bool IsValidSettingsKey(const std::string& key);

class Settings {
public:
    // The store used by the game; Open() points it at a folder (created if needed).
    static Settings& Get();
    void Open(const std::string& dir);
    void Open(std::unique_ptr<SettingsFiles> files);
    void OpenInMemory();  // nothing is written (tests)

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    // A key that is not valid UTF-8, or a float that is not finite, is refused with a warning.
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::string& path() const { return path_; }
    int warnings() const { return warnings_; }
    // False while the main file could not be read: nothing is written over it.
    bool writable() const { return writable_; }
    const std::map<std::string, int>& ints() const { return ints_; }
    const std::map<std::string, float>& floats() const { return floats_; }

private:
    void warn(const std::string& message);
    void save();
    std::unique_ptr<SettingsFiles> files_;
    std::string path_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    int warnings_ = 0;
    bool memory_ = true;
    bool damaged_ = false;        // the main file on disk could not be read whole
    bool writable_ = true;        // the main file may be written over
    bool backupWritable_ = true;  // the backup may be written over
    std::string mainText_;        // what the main file holds, when known and whole
    bool haveMainText_ = false;
    bool writeWarned_ = false;  // a failed write was reported; reported again after a success
};

}  // namespace eng
