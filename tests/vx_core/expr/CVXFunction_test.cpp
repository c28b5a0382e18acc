#include "expr_fixture.h"

#include "expr/CVXFunction.h"
#include "expr/hooks.h"

#include "ChunkedDataStream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {
namespace {

// --- The language ----------------------------------------------------------

struct ValueCase
{
    const char* text;
    double expected;
};

class ExprLanguage : public ExprTest
{
protected:
    FakeContext context;
};

TEST_F(ExprLanguage, ValuesFollowPrecedenceAndFunctions)
{
    const ValueCase cases[] = {
        // "^" binds tighter than unary minus, is right-associative, takes a signed exponent.
        {"-2^2", -4.0},
        {"2^3^2", 512.0},
        {"2^-1", 0.5},
        {"2**3", 8.0},
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"8/2/2", 2.0},
        {"1-2-3", -4.0},
        {" 1 +\t2 ", 3.0},
        {".5+2e-3", 0.502},
        {"1.5E+2", 150.0},
        // Comparisons and logic give 1 or 0; comparison binds tighter than logic.
        {"(1<2)+(2<=2)+(3==3)+(1!=1)", 3.0},
        {"(2>1)+(1>=2)", 1.0},
        {"!0", 1.0},
        {"!5", 0.0},
        {"1&&0", 0.0},
        {"0||2", 1.0},
        {"1<2==1", 1.0},
        {"1||0&&0", 1.0},
        {"-1+2*3^2", 17.0},
        // NaN counts as true, as conditions read it.
        {"!sqrt(-1)", 0.0},
        {"sqrt(-1)&&1", 1.0},
        {"if(sqrt(-1);5;6)", 5.0},
        {"pow(2;10)", 1024.0},
        {"min(3;1;2)", 1.0},
        {"max(3;1;2)", 3.0},
        {"max(7)", 7.0},
        {"log(exp(1))", 1.0},
        {"ln(exp(2))", 2.0},
        {"log10(1000)", 3.0},
        {"int(-2.7)", -2.0},
        {"int(2.7)", 2.0},
        {"floor(-2.5)+ceil(-2.5)", -5.0},
        {"sign(-3)+sign(0)+sign(4)", 0.0},
        {"abs(-2)*sqrt(16)", 8.0},
        {"if(1>0;5;6)", 5.0},
        {"if(0;5;6)", 6.0},
        {"POW(2;3)+Sqrt(4)", 10.0},
        {"sin(0)+cos(0)+tan(0)+asin(0)+acos(1)+atan(0)", 1.0},
        {"sinh(0)+cosh(0)+tanh(0)", 1.0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        CVXFunction f;
        ASSERT_TRUE(f.SetFuncDesc(c.text, &context)) << TakeMessages().toStdString();
        EXPECT_DOUBLE_EQ(f.GetCurrentValue(), c.expected);
    }
    EXPECT_EQ(TakeMessages(), QString());
}

TEST_F(ExprLanguage, ArithmeticFollowsIeeeWithoutFailing)
{
    CVXFunction f;
    ASSERT_TRUE(f.SetFuncDesc("1/0", &context));
    EXPECT_EQ(f.GetCurrentValue(), HUGE_VAL);
    ASSERT_TRUE(f.SetFuncDesc("0/0", &context));
    EXPECT_TRUE(std::isnan(f.GetCurrentValue()));
    ASSERT_TRUE(f.SetFuncDesc("min(1;0/0;-5)", &context));
    EXPECT_TRUE(std::isnan(f.GetCurrentValue()));
    EXPECT_EQ(TakeMessages(), QString());
}

TEST_F(ExprLanguage, ConstantsComeFromTheCatalogue)
{
    CVXFunction f;
    // R = NA * kB (CODATA 1998 values).
    ASSERT_TRUE(f.SetFuncDesc("na*kB", &context)) << TakeMessages().toStdString();
    EXPECT_NEAR(f.GetCurrentValue(), 8.314472145136097, 8.314472145136097 * 1e-12);
    ASSERT_TRUE(f.SetFuncDesc("PI", &context)) << TakeMessages().toStdString();
    EXPECT_DOUBLE_EQ(f.GetCurrentValue(), M_PI);
}

struct ErrorCase
{
    const char* text;
    const char* fault; // a fragment of the compiler's message
};

TEST_F(ExprLanguage, FaultsAreCompileErrorsWithTheirReason)
{
    const ErrorCase cases[] = {
        {"pow(2,3)", "separate arguments with ';'"},
        {"pow(2)", "function 'pow' takes 2 arguments, not 1"},
        {"if(1;2)", "function 'if' takes 3 arguments, not 2"},
        {"min()", "function 'min' takes at least 1 argument, not 0"},
        {"2+", "unexpected end of expression"},
        {"(1", "missing ')'"},
        {"1)", "unexpected ')'"},
        {"1..2", "unexpected '.2'"},
        {"1,5", "numbers take a decimal point"},
        {"2=2", "compare with '=='"},
        {"1&0", "use '&&'"},
        {"", "empty expression"},
        {"   ", "empty expression"},
        {"unknown_name_x+1", "unknown name 'unknown_name_x'"},
        {"nofunction(1)", "unknown function 'nofunction'"},
        // "@" is no name character: an unsubstituted text does not compile.
        {"ESM$@", "name part expected after '$'"},
        {"2 3", "unexpected '3'"},
        {"1+#", "unexpected character '#'"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        CVXFunction f;
        EXPECT_FALSE(f.SetFuncDesc(c.text, &context));
        EXPECT_FALSE(f.IsParsed());
        const QString message = TakeMessages();
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("*** warning *** expression '%1' does not compile: ")
                                   .arg(QString::fromUtf8(c.text))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.fault))) << message.toStdString();
        // Quiet compiles report nothing.
        EXPECT_FALSE(f.SetFuncDesc(c.text, &context, true));
        EXPECT_EQ(TakeMessages(), QString());
    }
}

TEST_F(ExprLanguage, DeepNestingIsRefusedNotOverflowed)
{
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    CVXFunction f;
    EXPECT_FALSE(f.SetFuncDesc(deep.c_str(), &context, true));
    const std::string signs = std::string(100000, '-') + "1";
    EXPECT_FALSE(f.SetFuncDesc(signs.c_str(), &context, true));
    // A long argument list (deeper than the local evaluation stack) works.
    std::string args = "max(0";
    for (int i = 1; i <= 500; ++i) args += ";" + std::to_string(i);
    args += ")";
    ASSERT_TRUE(f.SetFuncDesc(args.c_str(), &context));
    EXPECT_EQ(f.GetCurrentValue(), 500.0);
}

// --- Setting and evaluating -------------------------------------------------

class ExprSetAndEvaluate : public ExprTest
{
protected:
    FakeContext context{QStringLiteral("group/node")};
};

TEST_F(ExprSetAndEvaluate, SubstitutedPrecipitateExpressionGivesTheClosedForm)
{
    // Interfacial energy (J/m^2) and Burgers vector (m) of the matrix, as a
    // kinetic parameter expression names them through "@".
    context.variables["ESM$FCC_A1"] = 0.35;
    context.variables["BV$FCC_A1"] = 2.54e-10;
    CVXFunction f;
    f.Substitution = "FCC_A1";
    ASSERT_TRUE(f.SetFuncDesc("(0.25)*ESM$@*pow(BV$@;3)*na", &context))
        << TakeMessages().toStdString();
    EXPECT_STREQ(f.GetFuncDesc(), "(0.25)*ESM$FCC_A1*pow(BV$FCC_A1;3)*na");
    const double expected = 0.25 * 0.35 * std::pow(2.54e-10, 3) * 6.02214199e23;
    EXPECT_NEAR(f.GetCurrentValue(), expected, std::fabs(expected) * 1e-14);
    // Variables are read again at every evaluation.
    context.variables["ESM$FCC_A1"] = 0.7;
    EXPECT_NEAR(f.GetCurrentValue(), 2 * expected, std::fabs(expected) * 1e-14);
}

TEST_F(ExprSetAndEvaluate, NullArgumentsFailAndKeepTheText)
{
    CVXFunction f;
    EXPECT_STREQ(f.GetFuncDesc(), "");
    EXPECT_STREQ(CVXFunction(nullptr).GetFuncDesc(), "");
    EXPECT_FALSE(f.IsParsed(true));
    ASSERT_TRUE(f.SetFuncDesc("0.0", &context));
    EXPECT_TRUE(f.IsParsed());
    ASSERT_TRUE(f.SetFuncDesc("2*3", &context));
    EXPECT_FALSE(f.SetFuncDesc(nullptr, &context));
    EXPECT_FALSE(f.SetFuncDesc("5", nullptr));
    EXPECT_STREQ(f.GetFuncDesc(), "2*3");
    EXPECT_EQ(f.GetCurrentValue(), 6.0);
    EXPECT_EQ(f.GetContext(), &context);
}

TEST_F(ExprSetAndEvaluate, DeferredTextWarnsOnceAndWorksWhenItsNameAppears)
{
    CVXFunction f;
    ASSERT_TRUE(f.SetFuncDesc("F1*2", &context, false, true));
    EXPECT_FALSE(f.IsParsed());
    EXPECT_EQ(TakeMessages(),
        QStringLiteral(
            "*** Warning ***: expression could not yet be evaluated, will retry upon use: F1*2\n"));
    context.SetFunction("F1", "3");
    EXPECT_EQ(f.GetCurrentValue(), 6.0);
    EXPECT_TRUE(f.IsParsed());
    // A blank deferred text is accepted without a warning; one that compiles, too.
    ASSERT_TRUE(f.SetFuncDesc("  ", &context, false, true));
    ASSERT_TRUE(f.SetFuncDesc("1+1", &context, false, true));
    EXPECT_TRUE(f.IsParsed());
    EXPECT_EQ(TakeMessages(), QString());
}

TEST_F(ExprSetAndEvaluate, UnparsedWarningsFollowTheirOnceAndQuietRules)
{
    const QString doesNotParse = QStringLiteral(
        "*** warning *** function descriptor does not parse, its value is taken as 0.0:\n"
        "     'missing+1'\n");
    const QString notParsed =
        QStringLiteral("*** warning *** in GetCurrentValue(): function IsParsed() returned false\n"
                       "     Gibbs module: group/node, function descriptor: missing+1\n");
    CVXFunction f;
    ASSERT_FALSE(f.SetFuncDesc("missing+1", &context, true));
    EXPECT_EQ(f.GetCurrentValue(true), 0.0);
    EXPECT_EQ(TakeMessages(), QString());
    EXPECT_EQ(f.GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(), doesNotParse + notParsed);
    EXPECT_EQ(f.GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(), notParsed);
    double untouched = 42.0;
    EXPECT_FALSE(f.Evaluate(untouched, true));
    EXPECT_EQ(untouched, 42.0);

    // A new text earns the once-warning again.
    ASSERT_FALSE(f.SetFuncDesc("missing+1", &context, true));
    EXPECT_EQ(f.GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(), doesNotParse + notParsed);

    // Without a system the label is the default one.
    CVXFunction unbound("1+1");
    EXPECT_EQ(unbound.GetCurrentValue(), 0.0);
    EXPECT_TRUE(TakeMessages().endsWith(
        QStringLiteral("Gibbs module: <<default>>, function descriptor: 1+1\n")));
}

TEST_F(ExprSetAndEvaluate, VanishedNameFailsOnceAndIsLookedUpAgain)
{
    context.variables["x"] = 2.0;
    CVXFunction f;
    ASSERT_TRUE(f.SetFuncDesc("x*10", &context));
    EXPECT_EQ(f.GetCurrentValue(), 20.0);
    context.variables.erase("x");
    EXPECT_EQ(f.GetCurrentValue(true), 0.0);
    EXPECT_FALSE(f.IsParsed());
    // "x" is a function now: the next use compiles again and finds it.
    context.SetFunction("X", "3");
    EXPECT_EQ(f.GetCurrentValue(), 30.0);
    EXPECT_EQ(TakeMessages(), QString());
}

// --- The name look-up ---------------------------------------------------------

class ExprLookup : public ExprTest
{
protected:
    FakeContext global{QStringLiteral("<<default>>")};
    FakeContext node{QStringLiteral("group/node")};

    double Value(const char* text, FakeContext& context)
    {
        CVXFunction f;
        EXPECT_TRUE(f.SetFuncDesc(text, &context)) << text << ": " << TakeMessages().toStdString();
        return f.GetCurrentValue();
    }
};

TEST_F(ExprLookup, BuiltInsOfTheDefaultSystemComeFirst)
{
    core::expr::setDefaultContext(&global);
    global.builtIns["current_year"] = 2031.0;
    node.variables["current_year"] = 1.0;
    node.builtIns["current_year"] = 1999.0; // a node's own built-ins are not asked
    EXPECT_EQ(Value("CURRENT_YEAR", node), 2031.0);
}

TEST_F(ExprLookup, WithoutDefaultSystemTheOwnBuiltInsAnswer)
{
    node.builtIns["test_result"] = 1.0;
    node.variables["test_result"] = 0.0;
    EXPECT_EQ(Value("test_result", node), 1.0);
}

TEST_F(ExprLookup, UserVariableHidesFunctionAndCatalogueKey)
{
    node.variables["T"] = 500.0;
    node.SetFunction("T", "1");
    EXPECT_EQ(Value("t+1", node), 501.0);
    node.variables.erase("T");
    EXPECT_EQ(Value("t+1", node), 2.0);
    node.RemoveFunction("T");
    // Now the catalogue row answers. Its getter reads a Gibbs system, which
    // this fake context is not, so the evaluation fails cleanly with 0.
    EXPECT_EQ(Value("t+1", node), 0.0);
}

TEST_F(ExprLookup, ReservedNamesGiveMinusOneUnlessTheWindowedProgramAnswers)
{
    for (const char* name : {"active_frame_id", "LAST_PLOT_ID", "last_plot_series_index"})
        EXPECT_EQ(Value(name, node), -1.0) << name;

    core::expr::setGuiVariable([](const char* name, double& value) {
        if (CompareNoCase(name, "active_frame_id") != 0) return false;
        value = 7.0;
        return true;
    });
    EXPECT_EQ(Value("active_frame_id", node), 7.0);
    EXPECT_EQ(Value("last_plot_id", node), -1.0);
    // A user variable of that name comes before the windowed program.
    node.variables["active_frame_id"] = 3.0;
    EXPECT_EQ(Value("active_frame_id", node), 3.0);
}

TEST_F(ExprLookup, DoubleColonReachesTheDefaultSystem)
{
    core::expr::setDefaultContext(&global);
    global.variables["x"] = 10.0;
    node.variables["x"] = 1.0;
    global.SetFunction("f", "x*2");
    EXPECT_EQ(Value("::x+x", node), 11.0);
    EXPECT_EQ(Value("::f", node), 20.0);

    CVXFunction f;
    EXPECT_FALSE(f.SetFuncDesc("::y", &node, true));
    core::expr::setDefaultContext(nullptr);
    EXPECT_FALSE(f.SetFuncDesc("::x", &node, true));
}

TEST_F(ExprLookup, TextEvaluatorDefaultsToTheDefaultSystem)
{
    double value = 0.0;
    // No default system: nothing to evaluate on.
    EXPECT_FALSE(core::expr::textEvaluator()("1+2", value));
    core::expr::setDefaultContext(&global);
    global.variables["x"] = 4.0;
    ASSERT_TRUE(core::expr::textEvaluator()("x*2+1", value));
    EXPECT_EQ(value, 9.0);
    value = -1.0;
    EXPECT_FALSE(core::expr::textEvaluator()("a..b", value));
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(TakeMessages(), QString()); // quietly

    core::expr::setTextEvaluator([](const char*, double& v) {
        v = 42.0;
        return true;
    });
    ASSERT_TRUE(core::expr::textEvaluator()("x", value));
    EXPECT_EQ(value, 42.0);
}

// --- Cycles -------------------------------------------------------------------

class ExprCycles : public ExprTest
{
protected:
    FakeContext context;
};

TEST_F(ExprCycles, MutualAndSelfReferencesFailNamingTheCycle)
{
    CVXFunction& f1 = context.SetFunction("F1", "F2+1");
    context.SetFunction("F2", "F1");
    TakeMessages();
    EXPECT_EQ(f1.GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(),
        QStringLiteral("*** warning *** cyclic reference of user functions: F1 -> F2 -> F1\n"));

    CVXFunction& self = context.SetFunction("SELF", "self+1");
    EXPECT_EQ(self.GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(),
        QStringLiteral("*** warning *** cyclic reference of user functions: self -> self\n"));
    EXPECT_EQ(self.GetCurrentValue(true), 0.0);
    EXPECT_EQ(TakeMessages(), QString());

    // An expression that uses a cyclic function fails the same way.
    CVXFunction user;
    ASSERT_TRUE(user.SetFuncDesc("10+F2", &context));
    EXPECT_EQ(user.GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(),
        QStringLiteral("*** warning *** cyclic reference of user functions: F2 -> F1 -> F2\n"));
    // Using one function twice is no cycle.
    context.SetFunction("F2", "2");
    ASSERT_TRUE(user.SetFuncDesc("F2*F2+F1", &context));
    EXPECT_EQ(user.GetCurrentValue(), 7.0);
}

TEST_F(ExprCycles, NestingIsLimitedToOneHundredLevels)
{
    // G0 = G1+1, ..., G(n-1) = 1: n levels of user functions.
    const auto chain = [this](int n) -> CVXFunction& {
        for (int i = n - 1; i >= 0; --i)
            context.SetFunction("G" + std::to_string(i),
                i == n - 1 ? "1" : ("G" + std::to_string(i + 1) + "+1").c_str());
        return *context.UserFunction("G0");
    };
    EXPECT_EQ(chain(100).GetCurrentValue(), 100.0);
    EXPECT_EQ(TakeMessages(), QString());
    EXPECT_EQ(chain(101).GetCurrentValue(), 0.0);
    EXPECT_EQ(TakeMessages(),
        QStringLiteral("*** warning *** user functions nested deeper than 100 levels at 'G100'\n"));
}

// --- Copies, streams and threads ----------------------------------------------

class ExprCopies : public ExprTest
{
protected:
    FakeContext a{QStringLiteral("a")};
    FakeContext b{QStringLiteral("b")};
};

TEST_F(ExprCopies, CopyKeepsSystemAndProgram)
{
    a.variables["x"] = 2.0;
    CVXFunction f;
    f.Substitution = "S";
    ASSERT_TRUE(f.SetFuncDesc("x*3", &a));
    const CVXFunction copy(f);
    EXPECT_STREQ(copy.GetFuncDesc(), "x*3");
    EXPECT_STREQ(copy.Substitution.GetString(), "S");
    EXPECT_EQ(copy.GetContext(), &a);
    CVXFunction evaluated(copy);
    EXPECT_TRUE(evaluated.IsParsed());
    EXPECT_EQ(evaluated.GetCurrentValue(), 6.0);
    // The copy is independent of later changes of the original.
    ASSERT_TRUE(f.SetFuncDesc("1", &a));
    EXPECT_EQ(evaluated.GetCurrentValue(), 6.0);
}

TEST_F(ExprCopies, AssignmentRecompilesOnTheOwnSystemDeferred)
{
    a.variables["x"] = 2.0;
    b.variables["x"] = 5.0;
    CVXFunction source;
    ASSERT_TRUE(source.SetFuncDesc("x*3", &a));
    CVXFunction target;
    ASSERT_TRUE(target.SetFuncDesc("0", &b));
    target = source;
    EXPECT_STREQ(target.GetFuncDesc(), "x*3");
    EXPECT_EQ(target.GetContext(), &b);
    EXPECT_EQ(target.GetCurrentValue(), 15.0);

    // What does not compile on the own system yet is kept with the deferred warning.
    a.variables["only_a"] = 1.0;
    ASSERT_TRUE(source.SetFuncDesc("only_a", &a));
    target = source;
    EXPECT_STREQ(target.GetFuncDesc(), "only_a");
    EXPECT_FALSE(target.IsParsed());
    EXPECT_EQ(TakeMessages(),
        QStringLiteral("*** Warning ***: expression could not yet be evaluated, will retry upon "
                       "use: only_a\n"));

    // Without a system of its own the text is kept unparsed.
    CVXFunction unbound;
    unbound = source;
    EXPECT_STREQ(unbound.GetFuncDesc(), "only_a");
    EXPECT_EQ(unbound.GetContext(), nullptr);
    EXPECT_FALSE(unbound.IsParsed(true));
}

TEST_F(ExprCopies, AssignCompilesAtOnce)
{
    a.variables["only_a"] = 1.0;
    CVXFunction source;
    ASSERT_TRUE(source.SetFuncDesc("only_a+1", &a));
    CVXFunction target;
    ASSERT_TRUE(target.SetFuncDesc("0", &b));
    EXPECT_FALSE(target.Assign(source));
    EXPECT_STREQ(target.GetFuncDesc(), "only_a+1");
    EXPECT_TRUE(TakeMessages().contains(QStringLiteral("unknown name 'only_a'")));
    // A target without a system compiles on the source's.
    CVXFunction unbound;
    EXPECT_TRUE(unbound.Assign(source));
    EXPECT_EQ(unbound.GetCurrentValue(), 2.0);
}

TEST_F(ExprCopies, StreamRoundTripAlsoAfterAnUnknownChunk)
{
    a.variables["x"] = 4.0;
    CVXFunction f;
    ASSERT_TRUE(f.SetFuncDesc("x/2 + 1", &a));

    for (const bool newerChunk : {false, true}) {
        SCOPED_TRACE(newerChunk);
        QByteArray bytes;
        {
            QBuffer device(&bytes);
            device.open(QIODevice::WriteOnly);
            QDataStream out(&device);
            ChunkedDataStream stream{7000000, &out};
            if (newerChunk) {
                // Data of a later program version that this reader steps over.
                ChunkedDataStream::ChunkHandle handle;
                ChunkedDataStream::BeginChunk(handle, 9000000, stream);
                out << qint32(12345) << QStringLiteral("future");
                ChunkedDataStream::EndChunk(handle);
            }
            ASSERT_TRUE(f.Write(stream));
        }
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QDataStream in(&device);
        ChunkedDataStream stream{7000000, &in};
        CVXFunction read;
        read.SetContext(&a);
        ASSERT_TRUE(read.Read(stream));
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_TRUE(device.atEnd());
        EXPECT_STREQ(read.GetFuncDesc(), "x/2 + 1");
        EXPECT_EQ(read.GetCurrentValue(), 3.0);
    }
}

TEST_F(ExprCopies, ReadingIsDeferred)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QString::fromUtf8("später*2"); // not yet defined, and UTF-8 survives
    }
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QDataStream in(&device);
    ChunkedDataStream stream{7000000, &in};
    CVXFunction f;
    f.SetContext(&a);
    ASSERT_TRUE(f.Read(stream));
    EXPECT_STREQ(f.GetFuncDesc(), "später*2");
    EXPECT_TRUE(
        TakeMessages().startsWith(QStringLiteral("*** Warning ***: expression could not yet")));
}

TEST_F(ExprCopies, ThreadsEvaluatingOneUncompiledExpressionAgree)
{
    a.variables["x"] = 3.0;
    a.SetFunction("sq", "x*x");
    CVXFunction f;
    ASSERT_TRUE(f.SetFuncDesc("sq+pow(x;3)-min(x;1)", &a, false, true));
    f.SetContext(&a); // forget the program: the threads race to compile it
    ASSERT_FALSE(f.IsParsed());

    constexpr int kThreads = 8;
    std::vector<double> sums(kThreads, 0.0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&f, &sums, t] {
            for (int i = 0; i < 2000; ++i) sums[t] += f.GetCurrentValue();
        });
    for (std::thread& thread : threads) thread.join();
    for (double sum : sums) EXPECT_EQ(sum, 2000 * 35.0);
    EXPECT_EQ(TakeMessages(), QString());
}

} // namespace
} // namespace vx::test
