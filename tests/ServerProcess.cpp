/*
 * Runs the project's own command-line tools, the server among them, as child processes that end
 * when the test program ends, and reads their standard output as whole lines. ToolProcess starts a
 * tool, collects its output lines as they come, and lets a test wait for a line with a given
 * start, send it a line, or wait for it to end. ServerProcess writes a script to a file, starts
 * mjserver with it and learns its port from the line it prints. RunTestInChild runs a single test
 * of this same program in a child process and returns its exit code and output.
 */
#include "ServerProcess.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace mjtest {

namespace {

// The process started ends with the test program, however the test program
// ends (a time limit's TERM, a KILL): nothing the test started goes on
// running without it.
void EndsWithTheTestProgram(QProcess& process)
{
    // Taken in the test program before the child is made, so the child can compare it with its own
    // parent afterwards.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test program ended before the request was made.
        if (getppid() != parent)
            _exit(1);
    });
}

} // namespace

ToolProcess::~ToolProcess()
{
    // A tool still running is killed, and given up to five seconds to go.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ToolProcess::Start(const QString& tool, const QStringList& args, const QProcessEnvironment& env)
{
    // Connected before the start, so no output written early is missed.
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    process_.setProcessEnvironment(env);
    EndsWithTheTestProgram(process_);
    // A relative name is taken from the build folder.
    process_.start(tool.startsWith(u'/') ? tool : QStringLiteral(MJ_BUILD_DIR "/") + tool, args);
    return process_.waitForStarted(10000);
}

void ToolProcess::readLines()
{
    // partial_ keeps the end of the output that has no newline yet: "ab\ncd" adds the line "ab"
    // and leaves "cd" for the next read. Each line is trimmed, so a trailing carriage return goes
    // too.
    partial_.append(process_.readAllStandardOutput());
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
        lines_.append(QString::fromUtf8(partial_.left(nl)).trimmed());
        partial_.remove(0, nl + 1);
    }
}

const QStringList& ToolProcess::Lines()
{
    // Reads first, so output that came since the last signal is included.
    readLines();
    return lines_;
}

int ToolProcess::WaitForLine(const QString& prefix, int timeoutMs, int from)
{
    int found = -1;
    PumpUntil(
        [&] {
            readLines();
            // Starts at `from`, so a caller can skip lines it has already matched; found stays -1
            // when no line matched in time.
            for (int i = from; i < lines_.size(); ++i)
                if (lines_[i].startsWith(prefix)) {
                    found = i;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

void ToolProcess::Send(const QString& line)
{
    process_.write((line + u'\n').toUtf8());
    process_.waitForBytesWritten(5000);
}

int ToolProcess::WaitForExit(int timeoutMs)
{
    // -1 when the tool still runs once the time is up; otherwise its last lines are read before
    // the exit code is given.
    if (!PumpUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs))
        return -1;
    readLines();
    return process_.exitCode();
}

QString ToolProcess::Errors()
{
    return QString::fromUtf8(process_.readAllStandardError());
}

ServerProcess::ServerProcess(const QString& script, const QStringList& extraArgs)
{
    const QString path = dir_.filePath(QStringLiteral("script.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(script.toUtf8());
    f.close();
    if (!Start(QStringLiteral("mjserver"), QStringList{path} + extraArgs))
        return;
    // "listening 5000" gives the port 5000: mid(10) drops the ten characters of "listening ". When
    // the file, the start or the line fails, port_ is left as it was.
    const int at = WaitForLine(QStringLiteral("listening "));
    if (at >= 0)
        port_ = Lines()[at].mid(10).toInt();
}

QStringList ServerProcess::Received()
{
    QStringList out;
    for (const QString& line : Lines())
        if (line.startsWith(QStringLiteral("recv ")))
            out.append(line);
    return out;
}

ChildRun RunTestInChild(const QString& test, const QProcessEnvironment& env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    EndsWithTheTestProgram(child);
    // Only the named test runs; disabled tests are allowed, so a test marked disabled can still be
    // run this way.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildRun run;
    // On a timeout the child is killed and the result keeps its default exit code.
    if (!child.waitForFinished(2 * EventWaitMs)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("the test did not end");
        return run;
    }
    // A crash gives -1; the output is standard output followed by standard error.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    return run;
}

} // namespace mjtest
