// What the command line asks for, read before the application exists.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each case gives a full argument list and expects the request, the files to open, and the
// arguments handed to the application object. The program name is kept first in the last list.
// Unknown or combined options such as "-hv" are refused. A help or version option yields no files,
// even after a file name.
TEST(CommandLine, SeparatesFilesQtsOwnOptionsAndRequestsThatEndTheStart) {
    using Request = CommandLine::Request;
    struct Case {
        QStringList arguments;
        Request request;
        QStringList files;
        QStringList applicationArguments;
    };
    const Case cases[] = {
        {{u"vesk"_s}, Request::Run, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"Work.vesk"_s, u"/tmp/Home.vesk"_s},
         Request::Run,
         {u"Work.vesk"_s, u"/tmp/Home.vesk"_s},
         {u"vesk"_s}},
        {{u"vesk"_s, u"--help"_s}, Request::ShowUsage, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"-h"_s}, Request::ShowUsage, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"Work.vesk"_s, u"--version"_s}, Request::ShowVersion, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"-v"_s}, Request::ShowVersion, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"--frobnicate"_s}, Request::Refuse, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"-x"_s, u"Work.vesk"_s}, Request::Refuse, {}, {u"vesk"_s}},
        {{u"vesk"_s, u"-hv"_s}, Request::Refuse, {}, {u"vesk"_s}},
        // After "--" nothing is an option, and "-" alone never was.
        {{u"vesk"_s, u"--"_s, u"-dash.vesk"_s, u"--help"_s},
         Request::Run,
         {u"-dash.vesk"_s, u"--help"_s},
         {u"vesk"_s}},
        {{u"vesk"_s, u"-"_s}, Request::Run, {u"-"_s}, {u"vesk"_s}},
        // Qt's options go to the application object, files never do.
        {{u"vesk"_s, u"-platform"_s, u"offscreen"_s, u"Work.vesk"_s, u"--style=Fusion"_s, u"-reverse"_s},
         Request::Run,
         {u"Work.vesk"_s},
         {u"vesk"_s, u"-platform"_s, u"offscreen"_s, u"-style"_s, u"Fusion"_s, u"-reverse"_s}},
        {{u"vesk"_s, u"--"_s, u"-reverse"_s}, Request::Run, {u"-reverse"_s}, {u"vesk"_s}},
    };
    for (const Case& c : cases) {
        // Names the failing case by its whole command line.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        CommandLine commandLine(c.arguments);
        EXPECT_EQ(commandLine.request(), c.request);
        EXPECT_EQ(commandLine.files(), c.files);
        EXPECT_EQ(commandLine.applicationArguments(), c.applicationArguments);
        // An error text is set exactly when the request is Refuse.
        EXPECT_EQ(commandLine.error().isEmpty(), c.request != Request::Refuse);
        // The forwarded arguments are also given as argc and argv for the application object. argv
        // ends with a null pointer at index argc, as in C's main.
        ASSERT_EQ(commandLine.applicationArgc(), c.applicationArguments.size());
        EXPECT_EQ(commandLine.applicationArgv()[commandLine.applicationArgc()], nullptr);
    }
}

// The usage text must mention each option, and the version text must begin with the program's
// name.
TEST(CommandLine, TheUsageNamesEveryOptionAndTheVersionTheProgram) {
    for (const QString& option : {u"--help"_s, u"--version"_s, u"--"_s})
        EXPECT_TRUE(CommandLine::usage().contains(option)) << option.toStdString();
    EXPECT_TRUE(CommandLine::version().startsWith(u"Vesk "_s));
}

} // namespace
