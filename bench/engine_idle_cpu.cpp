// CPU time and wakeups of the running program in 10 idle seconds with the
// (virtual) mouse connected, read from /proc/<pid>. Baseline in the same run:
// two threads that look at a flag every 2 ms for the same time (a reader and
// an executor that poll), measured with the thread CPU clocks and their
// context switches.

#include "bench/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono;

namespace {

// The same window is used for the program and for the polling baseline, so their per-second
// figures compare directly.
const seconds kIdle = vux::bench::runLength(seconds(10), seconds(1));

double processCpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses: utime and stime are 14 and 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // utime (field 14) is index 11 and stime (field 15) is index 12; both are in clock ticks, so
    // dividing by ticks per second gives seconds, to a resolution of one tick.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

// Nanoseconds on a CPU of every live thread (schedstat), finer than the clock ticks of stat.
double threadsCpuSeconds(qint64 pid) {
    // The sum covers only the threads present at this moment, so a thread that ends inside the
    // window drops its time out of the later sample.
    double total = 0;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + "/schedstat");
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Times the threads were put to sleep or taken off a CPU: each one a wakeup.
long long processContextSwitches(qint64 pid) {
    long long total = 0;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + "/status");
        // A thread that has ended since the listing has no status to open and is skipped.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

// All output read so far is kept and split again on every pass, so a line that arrives in several
// pieces is still matched. Output consumed here is gone for any later call on the same process.
// The wait goes in 100 ms steps until the deadline.
bool waitForLine(QProcess& p, const QByteArray& prefix, int timeoutMs) {
    QByteArray all;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (steady_clock::now() < deadline) {
        p.waitForReadyRead(100);
        all += p.readAllStandardOutput();
        for (const QByteArray& line : all.split('\n'))
            if (line.startsWith(prefix))
                return true;
    }
    return false;
}

// CPU seconds and context switches summed over both polling threads.
struct Baseline {
    double cpuSeconds;
    long long wakeups;
};

Baseline pollingBaseline() {
    std::atomic<bool> flag{false};
    std::atomic<long> cpuNs{0};
    std::atomic<long long> switches{0};
    // Each thread reads its own CPU clock and rusage only after its loop ends, so the whole life
    // of the thread is counted. The atomics add up the two threads' values.
    auto poller = [&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            (void)flag.load();
            // The 2 ms sleep gives the baseline about 500 wakeups per second per thread.
            std::this_thread::sleep_for(milliseconds(2));
        }
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        cpuNs += ts.tv_sec * 1000000000L + ts.tv_nsec;
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        switches += usage.ru_nvcsw + usage.ru_nivcsw;
    };
    {
        // Leaving this block destroys both jthreads, which requests stop and joins them. Only then
        // are cpuNs and switches complete.
        std::jthread reader(poller), executor(poller);
        std::this_thread::sleep_for(kIdle);
    }
    return {static_cast<double>(cpuNs.load()) / 1e9, switches.load()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program and its data are taken from the directory one level above the benchmark binary.
    const QString folder = QCoreApplication::applicationDirPath() + "/..";
    // box holds a copy of the program and its data, so the config.ini written below stays out of
    // the build folder. runtime becomes the XDG_RUNTIME_DIR of both child processes.
    QTemporaryDir box, runtime;
    // Owner-only access (0700) on the shared runtime directory.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::copy(folder + "/VUX_GMouse", box.path() + "/VUX_GMouse")) {
        std::fprintf(stderr, "build VUX_GMouse first\n");
        return 1;
    }
    // The program's delivered data: without its macro file it stops at a message.
    QProcess::execute("cp", {"-r", folder + "/skins", box.path() + "/skins"});
    for (const char* name : {"Macro_EN.dat", "Macro_CN.dat"})
        QFile::copy(folder + "/" + name, box.path() + "/" + name);
    QFile config(box.path() + "/config.ini");
    config.open(QIODevice::WriteOnly);
    // Buttons 4 and 5 carried out by the computer: the reader and executor are in use.
    config.write("[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n[Config1]\r\nK1=1\r\nK2=2\r\nK3=3\r\nK4="
                 "31\r\nK5=26\r\n"
                 "K6=18\r\nK7=17\r\nK8=13\r\nDPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nFIRE_TIME=50\r\n");
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The mouse and the program get the same environment, so they share the runtime directory.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The offscreen Qt platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess mouse, program;
    mouse.setProcessEnvironment(env);
    program.setProcessEnvironment(env);
    // SeparateChannels keeps the mouse's stdout apart from its stderr, so waitForLine sees only
    // stdout.
    mouse.setProcessChannelMode(QProcess::SeparateChannels);
    mouse.start(folder + "/virtual-mouse", {});
    mouse.waitForStarted(20000);
    if (!waitForLine(mouse, "ready", 20000)) {
        std::fprintf(stderr, "the virtual mouse did not start\n");
        return 1;
    }
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(box.path() + "/VUX_GMouse", {});
    program.waitForStarted(20000);
    // The signal that the profile was applied is read from the virtual mouse's output, not from
    // the program's. "ready" was already consumed by the earlier wait.
    if (!waitForLine(mouse, "feature 07 12", 30000)) {
        std::fprintf(stderr, "the program did not apply its profile\n");
        return 1;
    }
    mouse.write("click 4\n"); // the acknowledgement: the reader processes events from now on
    mouse.waitForBytesWritten();
    std::this_thread::sleep_for(seconds(1)); // start-up work settles

    const qint64 pid = program.processId();
    // Each counter is sampled just before and just after the idle window; the figures are the
    // differences.
    const double before = processCpuSeconds(pid);
    const double threadsBefore = threadsCpuSeconds(pid);
    const long long switchesBefore = processContextSwitches(pid);
    std::this_thread::sleep_for(kIdle);
    const double after = processCpuSeconds(pid);
    const double threadsAfter = threadsCpuSeconds(pid);
    const long long wakeups = processContextSwitches(pid) - switchesBefore;
    // The thread count is taken at the end of the window.
    const int threads = static_cast<int>(QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                             .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                             .size());
    // A value of -1 from processCpuSeconds means the stat file could not be opened.
    if (program.state() != QProcess::Running || before < 0 || after < 0) {
        std::fprintf(stderr, "the program did not keep running\n");
        return 1;
    }
    mouse.write("quit\n");
    program.terminate();
    program.waitForFinished(5000);
    // kill follows in case terminate did not end the program within 5 s.
    program.kill();
    mouse.waitForFinished(5000);

    // The baseline runs only after the program has been stopped, so the two measurements do not
    // overlap in time.
    const Baseline polling = pollingBaseline();
    const double baseline = polling.cpuSeconds;
    const double used = after - before;
    const double usedThreads = threadsAfter - threadsBefore;
    // threadsAfter is the CPU time since start, not the time of the idle window.
    std::printf("program threads: %d, CPU used since start %.3f s\n", threads, threadsAfter);
    // Percent of one core is CPU seconds over the window: for example, 0.005 s in 10 s is 0.05%.
    std::printf(
        "program, idle %lld s with the mouse connected: %.3f s CPU by /proc stat ticks, %.6f s by "
        "thread schedstat (%.4f%% of one core)\n",
        static_cast<long long>(kIdle.count()), used, usedThreads,
        100.0 * usedThreads / kIdle.count());
    std::printf(
        "baseline, two threads polling every 2 ms for %lld s: %.6f s CPU (%.4f%% of one core)\n",
        static_cast<long long>(kIdle.count()), baseline, 100.0 * baseline / kIdle.count());
    // Guards against dividing by zero when no CPU time was seen.
    if (usedThreads > 0)
        std::printf("ratio baseline/program: %.1fx\n", baseline / usedThreads);
    const double idle = static_cast<double>(kIdle.count());
    std::printf("wakeups per second: program %.1f, baseline %.1f\n", wakeups / idle,
                polling.wakeups / idle);
    // The figures use the schedstat time, not the coarser stat ticks.
    vux::bench::figure("idle with the mouse connected: CPU (baseline: two 2 ms pollers)",
                       100.0 * usedThreads / idle, 100.0 * baseline / idle, "% core");
    vux::bench::figure("idle with the mouse connected: wakeups (baseline: two 2 ms pollers)",
                       wakeups / idle, polling.wakeups / idle, "/s");
    return 0;
}
