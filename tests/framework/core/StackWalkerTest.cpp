/*
 * Checks how a stack walk becomes text: first name decoding alone, then the layout of one frame,
 * then real walks of the running test and of a child process that faults. Layout is observed
 * through a subclass that catches the lines in memory, while the log tests use the plain walker
 * and read its file back. The log folder is set on the class, so it outlives any one walker.
 * Function names and source lines are expected when ReadExecutableSymbols reports that the build
 * carries them.
 */
#include "framework/core/StackWalker.h"

#include "support/ExecutableSymbols.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"
#include "TestApps.h"
#include "framework/app/MainLoop.h"
#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace BrioTest;
using Brio::CallStackEntryType;
using Brio::CallStackFrame;

namespace {

// Keeps the lines of a walk in memory in the order they are written, and makes ReportFrame public
// so that a test can feed in a made-up frame without walking a stack.
class RecordingWalker : public Brio::StackWalker {
public:
    using StackWalker::ReportFrame;
    std::vector<std::string> lines;

protected:
    void WriteLine(const char* text) override { lines.push_back(text); }
};

// The order of a directory listing is unspecified, so callers check that there is exactly one name
// before they use files[0].
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b)
{
    for (const auto& line : lines)
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos)
            return true;
    return false;
}

bool IsLogName(const std::string& name)
{
    // "callstack_ YYYYMMDD_HHMMSS  .log"
    const std::string shape = "callstack_ 99999999_999999  .log";
    if (name.size() != shape.size())
        return false;
    // A 9 in the shape stands for any digit; everything else, the spaces included, must match
    // exactly. The cast is needed because isdigit is undefined for negative char values.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool ok = shape[i] == '9' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0
                                        : name[i] == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

// "file (line): name" or "address (module): (filename not available): name".
bool IsFrameLine(const std::string& line)
{
    const std::size_t npos = std::string::npos;
    // Address form: at least one digit after 0x and at least one character of name. A line that
    // fails here is still tried as the source form below.
    if (line.rfind("0x", 0) == 0) {
        const std::string noFile = "): (filename not available): ";
        const std::size_t hexEnd = line.find_first_not_of("0123456789abcdef", 2);
        const std::size_t tail = line.find(noFile);
        if (hexEnd != npos && hexEnd > 2 && line.compare(hexEnd, 2, " (") == 0 &&
            tail != npos && tail + noFile.size() < line.size())
            return true;
    }
    // A path may itself contain " (", so later openings are tried when one does not fit. In
    // "/src/Game.cpp (42): Game::Step" open is 13, the digits run from 15 to digitsEnd 17, and the
    // name starts at 20.
    for (std::size_t open = line.find(" ("); open != npos; open = line.find(" (", open + 1)) {
        const std::size_t digitsEnd = line.find_first_not_of("0123456789", open + 2);
        if (open > 0 && digitsEnd != npos && digitsEnd > open + 2 &&
            line.compare(digitsEnd, 3, "): ") == 0 && digitsEnd + 3 < line.size())
            return true;
    }
    return false;
}

} // namespace

TEST(UndecorateName, GivesTheNameAloneOrNothing)
{
    // The expected names carry no parameters, const or reference qualifiers, ABI tag or .cold
    // suffix. Templates, lambdas, a vtable symbol, cut-off input and a length that runs past the
    // end (99) are refused, as is a constructor with no class before it to take its name from.
    const struct {
        const char* decorated;
        const char* name; // null: not read
    } cases[] = {
        {"_ZN4Brio11WinMainLoop7DoFrameEv", "Brio::WinMainLoop::DoFrame"},
        {"_ZNK4Brio3Foo3GetEv", "Brio::Foo::Get"},
        {"_ZNKR4Brio3Foo3GetEv", "Brio::Foo::Get"},
        {"_ZN12_GLOBAL__N_17HandlerEi", "(anonymous namespace)::Handler"},
        {"_Z8FaultNowv", "FaultNow"},
        {"_ZL6Helperv", "Helper"},
        {"_ZSt9terminatev", "std::terminate"},
        {"_ZNSt8ios_base4InitC1Ev", "std::ios_base::Init::Init"},
        {"_ZN4Brio4DumpD0Ev", "Brio::Dump::~Dump"},
        {"_ZN4BrioeqERKNS_3FooES2_", "Brio::operator=="},
        {"_ZN4Brio3Foo3BarB5cxx11Ev", "Brio::Foo::Bar"},
        {"_ZN4Brio11WinMainLoop7DoFrameEv.cold", "Brio::WinMainLoop::DoFrame"},
        {"main", nullptr},
        {"", nullptr},
        {"_ZNSt6vectorIiSaIiEE9push_backERKi", nullptr},
        {"_Z3maxIiET_S0_S0_", nullptr},
        {"_ZZN4Brio3FooEvENKUlvE_clEv", nullptr},
        {"_ZTV4Brio", nullptr},
        {"_ZN4Brio", nullptr},
        {"_ZN99Brio3FooEv", nullptr},
        {"_ZN4BrioC1Ev", "Brio::Brio"},
        {"_ZNC1Ev", nullptr},
    };
    for (const auto& c : cases) {
        // Starting from junk shows that a refused name empties the buffer instead of leaving old
        // text in it.
        char out[64] = "junk";
        EXPECT_EQ(Brio::UndecorateName(c.decorated, out, sizeof out), c.name != nullptr)
            << c.decorated;
        EXPECT_STREQ(out, c.name != nullptr ? c.name : "") << c.decorated;
    }
    char small[8];
    EXPECT_TRUE(Brio::UndecorateName("_ZN4Brio11WinMainLoop7DoFrameEv", small, sizeof small));
    EXPECT_STREQ(small, "Brio::W") << "cut to fit";
    EXPECT_FALSE(Brio::UndecorateName(nullptr, small, sizeof small));
}

TEST(StackWalker, FrameLinesInBothFormsAndNothingForTheEnd)
{
    auto frame = [](std::uint64_t address, const char* file, int line, const char* name,
                    const char* undecorated, const char* module) {
        CallStackFrame f;
        f.address = address;
        std::strcpy(f.lineFileName, file);
        f.lineNumber = line;
        std::strcpy(f.name, name);
        std::strcpy(f.undecoratedName, undecorated);
        std::strcpy(f.moduleName, module);
        return f;
    };
    // A file name selects the source form, and the module is then not printed. The function is
    // shown by its undecorated name, else the decorated one, else a placeholder. A zero address
    // suppresses the line even when all the rest is known.
    const struct {
        const char* what;
        CallStackFrame frame;
        const char* line; // null: nothing written
    } cases[] = {
        {"with a source file", frame(0x401000, "/src/Game.cpp", 42, "_ZN4Game4StepEv", "Game::Step", "brio_game"),
         "/src/Game.cpp (42): Game::Step\n"},
        {"the decorated name when nothing else", frame(0x401000, "/src/Game.cpp", 7, "_ZN4Game4StepEv", "", ""),
         "/src/Game.cpp (7): _ZN4Game4StepEv\n"},
        {"without a source file", frame(0x7f0012ab30, "", 0, "memcpy", "", "libc.so.6"),
         "0x7f0012ab30 (libc.so.6): (filename not available): memcpy\n"},
        {"nothing known but the address", frame(0x10, "", 0, "", "", ""),
         "0x10 ((module-name not available)): (filename not available): "
         "(function-name not available)\n"},
        {"no address", frame(0, "/src/Game.cpp", 1, "f", "f", "m"), nullptr},
    };
    for (const auto& c : cases) {
        RecordingWalker walker;
        walker.ReportFrame(CallStackEntryType::Next, c.frame);
        if (c.line == nullptr) {
            EXPECT_TRUE(walker.lines.empty()) << c.what;
        } else {
            ASSERT_EQ(walker.lines.size(), 1u) << c.what;
            EXPECT_EQ(walker.lines[0], c.line) << c.what;
        }
    }
    RecordingWalker walker;
    // The frame itself is printable, so it is the entry type that keeps the line out.
    walker.ReportFrame(CallStackEntryType::Last, frame(0x401000, "/a.cpp", 1, "f", "f", "m"));
    EXPECT_TRUE(walker.lines.empty()) << "the end of the stack writes nothing";
}

TEST(StackWalker, ALineTooLongIsCutKeepingItsNewline)
{
    CallStackFrame f;
    f.address = 0x401000;
    std::memset(f.lineFileName, 'a', sizeof f.lineFileName - 1);
    std::memset(f.undecoratedName, 'b', sizeof f.undecoratedName - 1);
    RecordingWalker walker;
    walker.ReportFrame(CallStackEntryType::First, f);
    ASSERT_EQ(walker.lines.size(), 1u);
    // The newline is part of the 1023, which leaves 1022 characters of text, all used up before
    // the function name starts.
    EXPECT_EQ(walker.lines[0].size(), 1023u);
    EXPECT_EQ(walker.lines[0].back(), '\n');
    EXPECT_EQ(walker.lines[0].find('b'), std::string::npos) << "the name was cut off";
}

// Source lines need the debug information and names the symbol table: each is asked for
// only when the build carries it, and the walk never fails without them.
TEST(StackWalker, WalksTheCallersStackNamingWhatTheBuildCarries)
{
    const ExecutableSymbols symbols = ReadExecutableSymbols();
    RecordingWalker walker;
    ASSERT_TRUE(walker.WalkStack());
    ASSERT_FALSE(walker.lines.empty());
    if (symbols.symbolTable) {
        // The walk has to start at its caller: no frame of the walker itself may come before this
        // test body, whose class name gtest builds from the suite and test names.
        EXPECT_NE(walker.lines[0].find("StackWalker_WalksTheCallersStackNamingWhatTheBuildCarries_Test::TestBody"),
                  std::string::npos)
            << walker.lines[0];
    }
    if (symbols.lineTables) {
        EXPECT_NE(walker.lines[0].find("StackWalkerTest.cpp ("), std::string::npos) << walker.lines[0];
    }
    // The newline is dropped first because IsFrameLine would accept it as a one-character name.
    for (const auto& line : walker.lines)
        EXPECT_TRUE(IsFrameLine(line.substr(0, line.size() - 1))) << line;
}

TEST(StackWalker, LogNamedForTheFirstLineAndAppendedToByLaterWalks)
{
    TempFolder folder;
    Brio::StackWalker::SetLogFolder(folder.Path().c_str());
    Brio::StackWalker first;
    ASSERT_TRUE(first.WalkStack());
    const std::vector<std::string> files = FilesIn(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(IsLogName(files[0])) << files[0];
    EXPECT_EQ(Brio::StackWalker::GetLogPath(), folder.Path() + "/" + files[0]);
    const std::size_t once = Lines(ReadWhole(folder.Path() + "/" + files[0])).size();
    EXPECT_GT(once, 0u);

    // A new object in the same function has the same callers above it, so its walk should double
    // the line count, in the file the first walker named.
    Brio::StackWalker second;
    ASSERT_TRUE(second.WalkStack());
    EXPECT_EQ(FilesIn(folder.Path()).size(), 1u);
    EXPECT_EQ(Lines(ReadWhole(folder.Path() + "/" + files[0])).size(), 2 * once);
    // The folder belongs to the class, so it is set again here before the temporary one goes out
    // of scope.
    Brio::StackWalker::SetLogFolder("");
}

// A game whose second frame writes to an address nothing holds, run as the program runs it
// (the registry, the main loop on the headless video driver) in a child process.
TEST(StackWalker, AFaultInsideAFrameLeavesTheLogAndANonZeroExit)
{
    // Separate folders keep the settings and the captured stderr out of the log folder, which must
    // hold exactly one file.
    TempFolder logs;
    TempFolder data;
    TempFolder output;
    const std::string errorPath = output.Path() + "/stderr.txt";

    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(error, STDERR_FILENO);
        ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
        Brio::StackWalker::SetLogFolder(logs.Path().c_str());
        platform::InstallFaultHandlers();
        gMakeApp = [] {
            auto app = std::make_shared<RecordingApp>();
            app->faultAfter = 1;
            return app;
        };
        ScopedTestSystem system;
        system->SetApplicationFactory(MakeTestApp);
        // The fakes go in first and the real services and main loop are assigned after them; in
        // the other order a fake could take the place of the WinMainLoop whose DoFrame the log
        // must name.
        system->createServices = [](TestSystem& s) {
            FillWithFakes(s);
            s.mServices = std::make_shared<Brio::WinServices>();
            s.mMainLoop = std::make_shared<Brio::WinMainLoop>();
        };
        // The argument count is 0 and argv ends in null. _exit leaves with Run's result and runs
        // no destructors, so the child does not clean up its copies of the parent's folders or
        // return into gtest.
        char* argv[] = {nullptr, nullptr};
        ::_exit(system->Run(0, argv));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string errors = ReadWhole(errorPath);
    // A child killed by the signal would fail here: the fault has to end in an ordinary exit, with
    // code 1.
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << errors;
    EXPECT_EQ(WEXITSTATUS(status), 1);

    const std::vector<std::string> files = FilesIn(logs.Path());
    ASSERT_EQ(files.size(), 1u) << errors;
    EXPECT_TRUE(IsLogName(files[0])) << files[0];
    const std::vector<std::string> lines = Lines(ReadWhole(logs.Path() + "/" + files[0]));
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        EXPECT_TRUE(IsFrameLine(line)) << line;
    const ExecutableSymbols symbols = ReadExecutableSymbols();
    if (symbols.symbolTable) {
        EXPECT_NE(lines[0].find("RecordingApp::UpdateFrame"), std::string::npos)
            << "the first line is the faulting function's: " << lines[0];
        // "): " occurs in both line forms, so this check holds with or without line tables.
        EXPECT_TRUE(AnyLineHas(lines, "): ", "Brio::WinMainLoop::DoFrame"));
    }
    if (symbols.lineTables) {
        EXPECT_TRUE(AnyLineHas(lines, "TestApps.cpp (", "RecordingApp::UpdateFrame"));
        EXPECT_TRUE(AnyLineHas(lines, "MainLoop.cpp (", "Brio::WinMainLoop::DoFrame"));
    }

    EXPECT_NE(errors.find("fatal: signal 11 (SIGSEGV) inside a frame"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("fatal: the call stack went to " + logs.Path() + "/" + files[0]),
              std::string::npos)
        << errors;
    // The normal shutdown ran after the fault: the main loop stored the window settings.
    EXPECT_TRUE(std::filesystem::exists(data.Path() + "/Maker/Product/globalcfg.xml")) << errors;
}
