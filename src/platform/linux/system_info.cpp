// System colours, the system directory and file renaming on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system.h"

namespace vel::platform {

// A Linux desktop has no single system colour table the engine could query without a
// toolkit; these are the conventional light face and black text of a default desktop.
uint32_t button_face_color() { return 0x00F0F0F0; }
uint32_t button_text_color() { return 0x00000000; }

// The counterpart of the system's own directory on Linux is the tree of shared system
// resources (fonts, icons, colour profiles): /usr/share.
const char* system_directory() { return "/usr/share"; }

namespace {

// Copies a regular file to a new path that must not exist yet, keeping its mode.
bool copy_file_exclusive(const char* from, const char* to) {
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok) break;
    }
    if (close(out) != 0) ok = false;
    close(in);
    if (!ok) unlink(to);
    return ok;
}

}  // namespace

// Like a rename on the original platform, the move fails when the target exists, and a
// file moves to another file system by copy and delete.
bool rename_file(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return false;
    struct stat st {};
    if (lstat(to, &st) == 0) return false;
    if (lstat(from, &st) != 0) return false;
    if (std::rename(from, to) == 0) return true;
    if (errno != EXDEV || !S_ISREG(st.st_mode)) return false;
    if (!copy_file_exclusive(from, to)) return false;
    if (unlink(from) != 0) {
        unlink(to);
        return false;
    }
    return true;
}

}  // namespace vel::platform
