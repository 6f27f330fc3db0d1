/*
 * Starts programs without a shell. launch resolves each candidate to an executable on the search
 * path, builds every argv before forking, then forks once and waits only for that child. In
 * runDetached the child takes a new session, points the standard streams at /dev/null and closes
 * the other descriptors. It also resets signal state and changes to the working folder, then forks
 * again, so the program is reparented and the first child is reaped at once. Under WhenFailed the
 * second child runs the candidates in order until one exits with status 0.
 */
#include "platform/shell/SpawnLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/close_range.h>
#include <sys/syscall.h>

extern char** environ;

namespace vux {

namespace {

// An unset variable gives the fallback; a variable that is set but empty stays empty.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback);
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// argv of one resolved candidate, built before fork: the child may only make
// async-signal-safe calls, so it must not allocate.
struct Prepared {
    std::string path;
    std::vector<std::string> words;
    std::vector<char*> argv;
};

// Retries waitpid when a signal interrupts it, so EINTR is never taken for the child's end.
pid_t waitForChild(pid_t pid, int* status) {
    pid_t r;
    do {
        r = ::waitpid(pid, status, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Runs in the forked child only: async-signal-safe calls from here on.
[[noreturn]] void runDetached(const std::vector<Prepared>& prepared, LaunchFallback fallback,
                              const char* workingFolder, std::string_view whenAllFailed) {
    ::setsid();
    // Our standard error, kept as descriptor 3 for the note of a failure; the
    // programs started do not get it.
    constexpr int kNoteFd = 3;
    // Descriptor 3 is made only when there is a note to write. O_CLOEXEC keeps it away from every
    // exec'd program.
    const bool note = !whenAllFailed.empty() && ::dup3(2, kNoteFd, O_CLOEXEC) == kNoteFd;
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    // Our hidraw channels, sockets and the instance lock stay ours.
    ::syscall(SYS_close_range, note ? 4U : 3U, ~0U, 0U);
    // Blocked signals and ignored dispositions survive exec, so the mask is emptied and every
    // signal set to default before any program runs.
    sigset_t all;
    ::sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);
    if (workingFolder[0] != '\0')
        (void)::chdir(workingFolder);

    // The second fork leaves the program to init: we reap only this child.
    pid_t runner = ::fork();
    // The first child exits at once: 0 when the second fork worked, 1 when it failed. The parent
    // returns true either way.
    if (runner != 0)
        ::_exit(runner < 0 ? 1 : 0);

    // WhenMissing prepared only the first candidate found, so reaching the note means that one
    // execve failed.
    if (fallback == LaunchFallback::WhenMissing) {
        ::execve(prepared.front().path.c_str(), prepared.front().argv.data(), environ);
        if (note)
            (void)::write(kNoteFd, whenAllFailed.data(), whenAllFailed.size());
        ::_exit(127);
    }
    for (const Prepared& p : prepared) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execve(p.path.c_str(), p.argv.data(), environ);
            ::_exit(127);
        }
        int status = 0;
        // A candidate whose fork fails, that a signal ends or that exits non-zero counts as
        // failed, and the next one runs.
        if (pid > 0 && waitForChild(pid, &status) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0)
            ::_exit(0);
    }
    if (note)
        (void)::write(kNoteFd, whenAllFailed.data(), whenAllFailed.size());
    ::_exit(1);
}

} // namespace

SpawnLauncher::SpawnLauncher()
    : SpawnLauncher(envOr("PATH", "/usr/local/bin:/usr/bin:/bin"), envOr("XDG_CURRENT_DESKTOP", ""),
                    envOr("HOME", "")) {}

SpawnLauncher::SpawnLauncher(std::string searchPath, std::string desktop, std::string workingFolder)
    : searchPath_(std::move(searchPath)), desktop_(std::move(desktop)),
      workingFolder_(std::move(workingFolder)) {}

std::string SpawnLauncher::findProgram(const std::string& program) const {
    if (program.empty())
        return {};
    // A name with a slash is a path, taken relative to the current folder, and the search path is
    // not used.
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program) ? program : std::string();
    std::size_t start = 0;
    // The <= lets a trailing colon yield a last empty entry, which is then skipped. For example,
    // "/usr/bin::/bin" tries only /usr/bin and /bin.
    while (start <= searchPath_.size()) {
        std::size_t end = searchPath_.find(':', start);
        if (end == std::string::npos)
            end = searchPath_.size();
        // An empty entry would mean the current folder; that is never wanted here.
        if (end > start) {
            std::string candidate = searchPath_.substr(start, end - start) + "/" + program;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool SpawnLauncher::launch(std::span<const LaunchCommand> candidates, LaunchFallback fallback,
                           std::string_view whenAllFailed) {
    std::vector<Prepared> prepared;
    for (const LaunchCommand& c : candidates) {
        std::string path = findProgram(c.program);
        if (path.empty())
            continue;
        Prepared& p = prepared.emplace_back();
        p.path = std::move(path);
        p.words.push_back(c.program);
        p.words.insert(p.words.end(), c.args.begin(), c.args.end());
        // WhenMissing needs only the first candidate that exists, so the search stops there.
        if (fallback == LaunchFallback::WhenMissing)
            break;
    }
    if (prepared.empty())
        return false;
    // The argv pointers are taken only after prepared stops growing, because growing a vector
    // moves the strings they point into.
    for (Prepared& p : prepared) {
        for (std::string& w : p.words)
            p.argv.push_back(w.data());
        p.argv.push_back(nullptr);
    }

    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        runDetached(prepared, fallback, workingFolder_.c_str(), whenAllFailed);
    int status = 0;
    waitForChild(child, &status);
    return true;
}

std::vector<std::string> SpawnLauncher::desktopNames() const {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Empty entries are dropped: "X-Cinnamon::MATE" gives two names.
    while (start < desktop_.size()) {
        std::size_t end = desktop_.find(':', start);
        if (end == std::string::npos)
            end = desktop_.size();
        if (end > start)
            names.push_back(desktop_.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace vux
