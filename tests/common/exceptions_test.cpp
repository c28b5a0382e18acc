#include "either.h"
#include "exceptions.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace common::exc {
VX_DECLARE_EXCEPTION(TestGibbsError);
VX_DECLARE_EXCEPTION_FROM(TestDerivedError, TestGibbsError);
} // namespace common::exc

using namespace common::exc;

TEST(Exceptions, FullTextAndMessage)
{
    const GeneralException e("N/A", "N/A", "msg");
    EXPECT_EQ(e.toStdString(), "N/A[N/A]: msg");
    EXPECT_EQ(e.toQString(), QStringLiteral("N/A[N/A]: msg"));
    EXPECT_EQ(e.message(), "msg");
    EXPECT_STREQ(e.what(), "msg");

    const GeneralException unlocated("some/file.cpp", "", "bare");
    EXPECT_EQ(unlocated.toStdString(), "bare");

    const QString umlaut = QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac");
    const GeneralException utf("x", "", umlaut);
    EXPECT_EQ(utf.toQString(), umlaut);
}

TEST(Exceptions, CollectionMessagesExpandAndCopyDeep)
{
    ExceptionCollection empty(QStringLiteral("none"));
    EXPECT_EQ(empty.message(), "none");

    auto* copy = new ExceptionCollection(QStringLiteral("outer"));
    {
        ExceptionCollection inner(QStringLiteral("inner"));
        inner.add(GeneralException("N/A", "N/A", "x"));
        ExceptionCollection outer(QStringLiteral("outer"));
        outer.add(GeneralException("N/A", "N/A", "a"));
        outer.add(GeneralException("N/A", "N/A", "b"));
        outer.add(inner);
        EXPECT_EQ(outer.message(), "outer\ta\n\tb\n\tinner\tx\n\n");
        EXPECT_EQ(outer.toStdString(), "outer"); // empty position: own message only
        delete copy;
        copy = new ExceptionCollection(outer);
    }
    EXPECT_EQ(copy->message(), "outer\ta\n\tb\n\tinner\tx\n\n");
    delete copy;
}

TEST(Exceptions, RaiseThroughBaseKeepsMostDerivedClass)
{
    const TestDerivedError derived("N/A", "N/A", "deep");
    const Exception& base = derived;
    EXPECT_THROW(base.raise(), TestDerivedError);
    try {
        base.raise();
    } catch (const TestGibbsError& e) {
        EXPECT_EQ(e.message(), "deep");
    }

    ExceptionCollection coll(QStringLiteral("c"));
    coll.add(derived);
    std::unique_ptr<Exception> cloned(coll.clone());
    EXPECT_THROW(cloned->raise(), ExceptionCollection);
}

TEST(Exceptions, CrossThreadThroughConcurrentRun)
{
    auto future = QtConcurrent::run([] { TestDerivedError("N/A", "N/A", "worker").raise(); });
    try {
        future.waitForFinished();
        FAIL() << "no exception arrived";
    } catch (const TestDerivedError& e) {
        EXPECT_EQ(e.message(), "worker");
    }
}

TEST(Exceptions, EitherReadsOnlyTheHeldSide)
{
    auto r = common::Either<int, QString>::right(QStringLiteral("Not implemented"));
    EXPECT_TRUE(r.isRight());
    EXPECT_EQ(r.getRight(), QStringLiteral("Not implemented"));
    try {
        (void)r.getLeft();
        FAIL();
    } catch (const BadEitherAccessException& e) {
        EXPECT_STREQ(e.what(), "Bad variant access.");
    }
}
