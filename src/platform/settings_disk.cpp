// The settings store's files on the local file system.
//
// Reading never blocks and never reads without bound: a FIFO, a device, a folder or a file over
// the limit is refused as unreadable. Writing goes to a temp file that is flushed to the disk and
// then renamed over the old file, so a kill or a power cut leaves either the old or the new file.
#include <filesystem>

#include "platform/settings.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#define CCT_POSIX_FILES 1
#else
#include <fstream>
#include <sstream>
#endif

namespace fs = std::filesystem;

namespace eng {
namespace {

class DiskFiles : public SettingsFiles {
public:
    explicit DiskFiles(std::string dir) : dir_(std::move(dir)) {}

    std::string Where(const std::string& name) const override { return (fs::path(dir_) / name).string(); }

#if CCT_POSIX_FILES
    Content Read(const std::string& name) override {
        Content c;
        const std::string p = Where(name);
        int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            if (errno == ENOENT) return c;  // Missing
            return unreadable(std::strerror(errno));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) return closeWith(fd, std::strerror(errno));
        if (!S_ISREG(st.st_mode)) return closeWith(fd, "it is not a regular file");
        if (st.st_size < 0 || size_t(st.st_size) > kMaxBytes) return closeWith(fd, tooLarge());
        std::string text;
        char buf[16384];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return closeWith(fd, std::strerror(errno));
            }
            if (n == 0) break;
            text.append(buf, size_t(n));
            if (text.size() > kMaxBytes) return closeWith(fd, tooLarge());  // it grew while read
        }
        ::close(fd);
        c.status = Status::Ok;
        c.text = std::move(text);
        return c;
    }

    bool Write(const std::string& name, const std::string& text, std::string& why) override {
        const std::string p = Where(name), tmp = p + ".tmp";
        // Whatever a crash left under the temp name is ours to replace; O_EXCL then makes sure
        // that what is written is a fresh regular file, not a link or a FIFO someone left there.
        ::unlink(tmp.c_str());
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) {
            why = tmp + ": " + std::strerror(errno);
            return false;
        }
        const char* d = text.data();
        size_t left = text.size();
        bool ok = true;
        while (left > 0) {
            ssize_t n = ::write(fd, d, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            d += n;
            left -= size_t(n);
        }
        if (!ok || ::fsync(fd) != 0) {
            why = tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        if (::close(fd) != 0) {
            why = tmp + ": " + std::strerror(errno);
            ::unlink(tmp.c_str());
            return false;
        }
        if (::rename(tmp.c_str(), p.c_str()) != 0) {
            why = p + ": " + std::strerror(errno);
            ::unlink(tmp.c_str());
            return false;
        }
        // The rename itself reaches the disk with the folder.
        int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }

private:
    static Content unreadable(const std::string& why) {
        Content c;
        c.status = Status::Unreadable;
        c.why = why;
        return c;
    }
    static Content closeWith(int fd, const std::string& why) {
        ::close(fd);
        return unreadable(why);
    }
    static std::string tooLarge() { return "it is larger than " + std::to_string(kMaxBytes >> 20) + " MB"; }
#else
    Content Read(const std::string& name) override {
        Content c;
        std::error_code ec;
        const fs::path p = Where(name);
        auto st = fs::status(p, ec);
        if (ec || !fs::exists(st)) return c;
        if (!fs::is_regular_file(st)) return unreadable("it is not a regular file");
        auto size = fs::file_size(p, ec);
        if (ec || size > kMaxBytes) return unreadable("it is larger than 1 MB");
        std::ifstream in(p, std::ios::binary);
        if (!in) return unreadable("it cannot be opened");
        std::stringstream ss;
        ss << in.rdbuf();
        c.status = Status::Ok;
        c.text = ss.str();
        return c;
    }
    bool Write(const std::string& name, const std::string& text, std::string& why) override {
        const fs::path p = Where(name);
        const fs::path tmp = p.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << text;
            out.flush();
            if (!out) {
                why = tmp.string() + ": cannot be written";
                return false;
            }
        }
        std::error_code ec;
        fs::rename(tmp, p, ec);
        if (ec) why = p.string() + ": " + ec.message();
        return !ec;
    }

private:
    static Content unreadable(const std::string& why) {
        Content c;
        c.status = Status::Unreadable;
        c.why = why;
        return c;
    }
#endif

    std::string dir_;
};

}  // namespace

std::unique_ptr<SettingsFiles> DiskSettingsFiles(const std::string& dir) {
    return std::make_unique<DiskFiles>(dir);
}

}  // namespace eng
