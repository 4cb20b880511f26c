// Fuzz target of the settings store: its reader, its salvage of damaged text, and opening a save
// folder whose files are the input (each one present, missing or unreadable).
//
// What must hold for any input:
// - reading never throws or crashes, and what it read is written back whole: the written text
//   reads back to exactly the same values;
// - opening the store on any pair of files, then writing to it, never throws, never writes over a
//   file that could not be read, and leaves files that the next opening reads whole and the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/settings.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

struct Files : eng::SettingsFiles {
    std::map<std::string, Content>* files;
    explicit Files(std::map<std::string, Content>* f) : files(f) {}
    Content Read(const std::string& name) override { return (*files)[name]; }
    bool Write(const std::string& name, const std::string& text, std::string& why) override {
        Content& c = (*files)[name];
        if (c.status == Status::Unreadable) Fail("wrote over a file that could not be read");
        if (text.size() > kMaxBytes) {
            why = "too large";
            return false;
        }
        c = {Status::Ok, text, ""};
        return true;
    }
    std::string Where(const std::string& name) const override { return "fuzz:" + name; }
};

eng::SettingsFiles::Content Make(int mode, std::string text) {
    using S = eng::SettingsFiles::Status;
    if (mode == 1) return {S::Missing, "", ""};
    if (mode == 2) return {S::Unreadable, "", "fuzzed"};
    return {S::Ok, std::move(text), ""};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The reader on the whole input.
    const eng::SettingsText read = eng::ReadSettingsText(input);
    const std::string written = eng::WriteSettingsText(read.ints, read.floats);
    const eng::SettingsText back = eng::ReadSettingsText(written);
    if (!back.whole) Fail("a written text does not read back whole");
    if (back.ints != read.ints || back.floats != read.floats) Fail("a written text reads back other values");

    // The store on two files cut from the input: the first byte says where the main file ends and
    // whether each file is there, missing or unreadable.
    const unsigned ctl = size ? data[0] : 0;
    const std::string rest = size ? input.substr(1) : std::string();
    const size_t cut = rest.empty() ? 0 : (ctl * 131u) % (rest.size() + 1);
    std::map<std::string, eng::SettingsFiles::Content> files;
    files["settings.json"] = Make(int(ctl % 3), rest.substr(0, cut));
    files["settings.json.bak"] = Make(int((ctl / 3) % 3), rest.substr(cut));
    auto& s = eng::Settings::Get();
    s.Open(std::make_unique<Files>(&files));
    const bool writable = s.writable();
    s.SetInt("Coin", int(ctl) * 7);
    s.SetFloat("fuel", float(ctl) / 255.0f);
    s.SetInt("Car_" + std::to_string(ctl % 13), 1);
    s.DeleteKey("Sound");
    const auto ints = s.ints();
    const auto floats = s.floats();
    if (writable) {
        s.Open(std::make_unique<Files>(&files));
        // Only a backup that could not be read may still be reported.
        const int backupWarning = files["settings.json.bak"].status == eng::SettingsFiles::Status::Unreadable;
        if (s.warnings() != backupWarning)
            Fail("the file the store wrote is reported damaged at the next opening");
        if (s.ints() != ints || s.floats() != floats) Fail("the next opening reads other values");
    }
    s.OpenInMemory();
    return 0;
}
