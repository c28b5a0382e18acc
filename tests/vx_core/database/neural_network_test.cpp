#include "database/CVXNeuralNetworkAliases.h"

#include "reader_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// T scaled from [500, 1500], x(NI) from [0, 0.2]; AL is the reference element.
constexpr const char* kAcc231 = "ALNI FCC_A1 ACC NI\n"
                                "  INPUTS T 500 1500 NI 0 0.2 AL\n"
                                "  LAYER TANH 3\n"
                                "     0.5  -1.0   0.1\n"
                                "     1.5   0.25 -0.2\n"
                                "    -0.75  2.0   0.0\n"
                                "  OUTPUT 0.8 -1.2 0.3 0.05";

const std::vector<QByteArray> kElements = {"AL", "NI", "VA"};

bool Add(CVXNeuralNetworkAliases& aliases, const std::string& body)
{
    std::string error;
    const bool ok = aliases.AddStatement(body, error);
    EXPECT_TRUE(ok) << error << "\nin: " << body;
    return ok;
}

double Evaluate(const CVXNeuralNetworkAliases& aliases, CVXNetworkSetKind kind, int element, double T,
                const std::vector<double>& x, const std::vector<QByteArray>& elements = kElements)
{
    double value = std::nan("");
    EXPECT_TRUE(aliases.EvaluateNetwork(kind, 0, element, T, elements, x, value));
    return value;
}

TEST(NeuralNetwork, TwoThreeOneNetworkEqualsHandComputation)
{
    CVXNeuralNetworkAliases aliases;
    ASSERT_TRUE(Add(aliases, kAcc231));

    // T = 1250 and x(NI) = 0.15 both scale to 0.5, so the hidden sums are
    // 0.25 - 0.5 + 0.1, 0.75 + 0.125 - 0.2 and -0.375 + 1.0.
    const double expected = 0.8 * std::tanh(-0.15) - 1.2 * std::tanh(0.675) + 0.3 * std::tanh(0.625) + 0.05;
    EXPECT_NEAR(Evaluate(aliases, CVXNetworkSetKind::ACC, 1, 1250.0, {0.85, 0.15, 0.0}), expected, 1e-15);

    // The lower ends of both ranges scale to -1.
    const double atLowerEnds = 0.8 * std::tanh(-0.5 + 1.0 + 0.1) - 1.2 * std::tanh(-1.5 - 0.25 - 0.2) +
                               0.3 * std::tanh(0.75 - 2.0) + 0.05;
    EXPECT_NEAR(Evaluate(aliases, CVXNetworkSetKind::ACC, 1, 500.0, {1.0, 0.0, 0.0}), atLowerEnds, 1e-15);
}

TEST(NeuralNetwork, ActivationsOfHiddenLayer)
{
    struct Case
    {
        const char* activation;
        double bias;
        double expected;
    };
    // One input T in [0, 2] at T = 1.5 (scaled 0.5), weight 2: the sum is 1 + bias.
    const Case cases[] = {
        {"tanh", -3.0, std::tanh(-2.0)},         {"SIGMOID", -3.0, 1.0 / (1.0 + std::exp(2.0))},
        {"Relu", -3.0, 0.0},                      {"RELU", 1.0, 2.0},
        {"LINEAR", -3.0, -2.0},
    };
    for (const Case& c : cases) {
        CVXNeuralNetworkAliases aliases;
        ASSERT_TRUE(Add(aliases, std::string("A LIQUID GM INPUTS T 0 2 AL LAYER ") + c.activation + " 1 2 " +
                                     std::to_string(c.bias) + " OUTPUT 1 0"));
        EXPECT_NEAR(Evaluate(aliases, CVXNetworkSetKind::GM, -1, 1.5, {1.0}), c.expected, 1e-15) << c.activation;
    }
}

TEST(NeuralNetwork, NetworkWithoutHiddenLayerAndFortranExponents)
{
    CVXNeuralNetworkAliases aliases;
    ASSERT_TRUE(Add(aliases, "a liquid gm inputs t 0 2 ni 0 1 al output 1.0D0 -5.0d-1 2.5E-1"));
    // T = 2 -> 1, x(NI) = 0.25 -> -0.5.
    EXPECT_DOUBLE_EQ(Evaluate(aliases, CVXNetworkSetKind::GM, -1, 2.0, {0.75, 0.25}, {"AL", "NI"}),
                     1.0 + 0.25 + 0.25);
    // An input element the system lacks has fraction 0 (scaled -1).
    EXPECT_DOUBLE_EQ(Evaluate(aliases, CVXNetworkSetKind::GM, -1, 2.0, {1.0}, {"AL"}), 1.0 + 0.5 + 0.25);
    // Names are stored upper-case.
    EXPECT_EQ(aliases.Alias(0).name, "A");
    EXPECT_EQ(aliases.Alias(0).phase, "LIQUID");
    EXPECT_EQ(aliases.Alias(0).variables, (QList<QByteArray>{"NI", "AL"}));
}

TEST(NeuralNetwork, SetListing)
{
    CVXNeuralNetworkAliases aliases;
    ASSERT_TRUE(Add(aliases, kAcc231));
    const CVXNeuralNetworkAlias& alias = aliases.Alias(0);

    CVXString empty;
    alias.Set(CVXNetworkSetKind::GM).List(empty, true);
    EXPECT_STREQ(empty.GetString(), "*** no functions defined ***\n");

    const std::string head = "range(T):\t5.000000e+02\t1.500000e+03\n"
                             "range(NI):\t0.000000e+00\t2.000000e-01\n"
                             "\n";
    CVXString acc;
    alias.Set(CVXNetworkSetKind::ACC).List(acc, false);
    EXPECT_EQ(std::string(acc.GetString()).rfind(head + "#####\nNI:\n#####\nlayer 1: tanh, 2 -> 3\n", 0), 0u)
        << acc.GetString();
    EXPECT_NE(std::string(acc.GetString()).find("layer 2: linear, 3 -> 1\n"), std::string::npos);

    CVXString gm;
    alias.Set(CVXNetworkSetKind::ACC).List(gm, true);
    EXPECT_EQ(std::string(gm.GetString()).rfind(head + "#####\nGibbs energy of phase:\n#####\n", 0), 0u);
}

TEST(NeuralNetwork, MalformedStatementsAreRejectedWithTheirFault)
{
    const std::string inputs = " INPUTS T 0 1 NI 0 1 AL ";
    struct Case
    {
        std::string body;
        const char* fault;
    };
    const Case cases[] = {
        {"", "missing alias"},
        {"A P", "missing network set"},
        {"A P XX" + inputs + "OUTPUT 1 1 0", "unknown network set 'XX'"},
        {"A P GM NI" + inputs + "OUTPUT 1 1 0", "GM network takes no element"},
        {"A P ACC NI OUTPUT 1 1 0", "'INPUTS' expected, found 'OUTPUT'"},
        {"A P ACC NI INPUTS X 0 1 AL OUTPUT 1 0", "first input must be T"},
        {"A P ACC NI INPUTS T 0 1 NI 0 1 T OUTPUT 1 0", "T can only be the first input"},
        {"A P ACC NI INPUTS T 1 1 NI 0 1 AL OUTPUT 1 1 0", "empty range of input 'T'"},
        {"A P ACC NI INPUTS T 0 1 NI 0 1 OUTPUT 1 1 0", "missing reference element"},
        {"A P ACC NI INPUTS T 0 1 NI CR 0 1 AL OUTPUT 1 1 1 0", "input 'NI' needs a range"},
        {"A P ACC NI INPUTS T 0 1 NI 0 1 NI OUTPUT 1 1 0", "variable 'NI' given twice"},
        {"A P ACC NI INPUTS T 0 1 VA 0 1 NI OUTPUT 1 1 0", "vacancy"},
        {"A P ACC NI INPUTS T 0 x1 NI 0 1 AL OUTPUT 1 1 0", "bad number 'x1'"},
        {"A P ACC NI" + inputs + "LAYER SOFTMAX 1 1 1 0 OUTPUT 1 0", "unknown activation 'SOFTMAX'"},
        {"A P ACC NI" + inputs + "LAYER TANH 0 OUTPUT 1 0", "bad neuron count '0'"},
        {"A P ACC NI" + inputs + "LAYER TANH 2 1 2 3 OUTPUT 1 1 0", "layer 1 needs 6 numbers, found 3"},
        {"A P ACC NI" + inputs + "LAYER TANH 1 1 1 0", "'OUTPUT' expected, found the end"},
        {"A P ACC NI" + inputs + "OUTPUT 1 1 0 7", "the output needs 3 numbers, found 4"},
        {"A P ACC NI" + inputs + "OUTPUT 1 1 0 OUTPUT 1 1 0", "text after the output"},
        {"A P ACC CR" + inputs + "OUTPUT 1 1 0", "element 'CR' is no network variable"},
        {"A234567890123456789012345678901234567890 P GM" + inputs + "OUTPUT 1 1 0", "longer than 31"},
    };
    for (const Case& c : cases) {
        CVXNeuralNetworkAliases aliases;
        std::string error;
        EXPECT_FALSE(aliases.AddStatement(c.body, error)) << c.body;
        EXPECT_NE(error.find(c.fault), std::string::npos) << "body: " << c.body << "\nerror: " << error;
        EXPECT_EQ(aliases.Count(), 0);
    }
}

TEST(NeuralNetwork, StatementsOfOneAliasMustAgree)
{
    CVXNeuralNetworkAliases aliases;
    ASSERT_TRUE(Add(aliases, kAcc231));
    ASSERT_TRUE(Add(aliases, "alni FCC_A1 ACC AL INPUTS T 500 1500 NI 0 0.2 AL OUTPUT 1 1 0"));
    // Each set has its own input ranges.
    ASSERT_TRUE(Add(aliases, "ALNI FCC_A1 DS NI INPUTS T 300 1700 NI 0 0.3 AL OUTPUT 1 1 0"));
    ASSERT_TRUE(Add(aliases, "OTHER LIQUID GM INPUTS T 300 1700 AL OUTPUT 1 0"));

    const struct
    {
        const char* body;
        const char* fault;
    } conflicts[] = {
        {"ALNI BCC_A2 GM INPUTS T 500 1500 NI 0 0.2 AL OUTPUT 1 1 0", "linked to phase 'FCC_A1'"},
        {"ALNI FCC_A1 GM INPUTS T 500 1500 CR 0 0.2 AL OUTPUT 1 1 0", "other network variables"},
        {"ALNI FCC_A1 ACC NI INPUTS T 500 1500 NI 0 0.2 AL OUTPUT 1 1 0", "defined twice"},
        {"ALNI FCC_A1 DS AL INPUTS T 500 1500 NI 0 0.2 AL OUTPUT 1 1 0", "inputs differ"},
    };
    for (const auto& c : conflicts) {
        std::string error;
        EXPECT_FALSE(aliases.AddStatement(c.body, error)) << c.body;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }

    ASSERT_EQ(aliases.Count(), 2);
    EXPECT_EQ(aliases.Find("alni"), 0);
    EXPECT_EQ(aliases.Find("OTHER"), 1);
    EXPECT_EQ(aliases.Find("NONE"), -1);
    EXPECT_EQ(aliases.FindByPhase("liquid"), 1);
    const CVXNeuralNetworkAlias& alni = aliases.Alias(0);
    EXPECT_EQ(alni.Set(CVXNetworkSetKind::ACC).Networks().size(), 2u);
    EXPECT_EQ(alni.Set(CVXNetworkSetKind::DS).Networks().size(), 1u);
    EXPECT_TRUE(alni.Set(CVXNetworkSetKind::GM).IsEmpty());
    EXPECT_TRUE(alni.Set(CVXNetworkSetKind::DC).IsEmpty());
}

TEST(NeuralNetwork, EvaluationFailsWithoutMatchingNetwork)
{
    CVXNeuralNetworkAliases aliases;
    ASSERT_TRUE(Add(aliases, kAcc231));
    const std::vector<double> x = {0.85, 0.15, 0.0};
    double value = 42.0;
    EXPECT_FALSE(aliases.EvaluateNetwork(CVXNetworkSetKind::ACC, 1, 1, 1000.0, kElements, x, value));  // alias
    EXPECT_FALSE(aliases.EvaluateNetwork(CVXNetworkSetKind::ACC, -1, 1, 1000.0, kElements, x, value)); // alias
    EXPECT_FALSE(aliases.EvaluateNetwork(CVXNetworkSetKind::ACC, 0, -1, 1000.0, kElements, x, value)); // element
    EXPECT_FALSE(aliases.EvaluateNetwork(CVXNetworkSetKind::ACC, 0, 3, 1000.0, kElements, x, value));  // element
    EXPECT_FALSE(aliases.EvaluateNetwork(CVXNetworkSetKind::ACC, 0, 0, 1000.0, kElements, x, value));  // AL: none
    EXPECT_FALSE(aliases.EvaluateNetwork(CVXNetworkSetKind::GM, 0, -1, 1000.0, kElements, x, value));  // empty set
    EXPECT_EQ(value, 42.0);
}

// The statement as a database file carries it, comments and line breaks included.
class NeuralNetworkStatement : public vx::test::ReaderTest
{
};

TEST_F(NeuralNetworkStatement, DatabaseNetworkIsEvaluatedThroughTheManager)
{
    const QByteArray text = QByteArray(vx::test::kSmallDatabase) + "NEURAL_NETWORK " + kAcc231 +
                            " $ activity of Ni in fcc\n!\n";
    ASSERT_TRUE(OpenText(text)) << printed_.All();
    ASSERT_EQ(manager_.GetNeuralNetworks().Count(), 1);

    double value = 0.0;
    ASSERT_TRUE(manager_.EvaluateNetwork(CVXNetworkSetKind::ACC, 0, 1, 1250.0, kElements,
                                         std::vector<double>{0.85, 0.15, 0.0}, value));
    EXPECT_NEAR(value, 0.8 * std::tanh(-0.15) - 1.2 * std::tanh(0.675) + 0.3 * std::tanh(0.625) + 0.05, 1e-15);
}

TEST_F(NeuralNetworkStatement, MalformedStatementFailsTheOpenWithItsLine)
{
    const QByteArray text = QByteArray(vx::test::kSmallDatabase) +
                            "NEURAL_NETWORK ALNI FCC_A1 ACC NI\n  INPUTS T 500 1500 NI 0 0.2 AL\n"
                            "  LAYER TANH 2 1 2 3 OUTPUT 1 1 0 !\n";
    EXPECT_FALSE(OpenText(text));
    const std::string errors = printed_.In(vx::io::CalcError);
    const int line = int(QByteArray(vx::test::kSmallDatabase).count('\n')) + 1;
    EXPECT_NE(errors.find("layer 1 needs 6 numbers, found 3"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line " + std::to_string(line) + ":"), std::string::npos) << errors;
    EXPECT_EQ(manager_.GetNeuralNetworks().Count(), 0);
}

} // namespace
