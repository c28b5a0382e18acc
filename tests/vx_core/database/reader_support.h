#pragma once

#include "database/CVXDataMgr.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/locked_sink_manager.h"
#include "io/sink_manager.h"

#include "printed_text.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vx::test {


// A manager, a scratch folder for database texts and the printed output.
class ReaderTest : public ::testing::Test
{
protected:
    // Writes the text as `name` into the scratch folder and opens it.
    bool OpenText(const QByteArray& text, int kind = CVXDataMgr::Thermodynamic, const QString& name = "test.tdb")
    {
        const QString path = dir_.filePath(name);
        writeFile(path, text);
        return manager_.OpenDatabaseFile(path, kind);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    CVXDataMgr manager_;
    PrintedText printed_;
};

// The smallest useful database: Al and Ni on an fcc lattice with vacancies.
// GHSERAL's first range from the SGTE unary data (A.T. Dinsdale, Calphad 15
// (1991) 317).
inline constexpr const char* kSmallDatabase = R"(
ELEMENT VA   VACUUM  0 0 0 !
ELEMENT AL   FCC_A1  2.6982E+01  4.5773E+03  2.8322E+01 !
ELEMENT NI   FCC_A1  5.8690E+01  4.7870E+03  2.9796E+01 !
FUNCTION GHSERAL 298.15 -7976.15+137.093038*T-24.3671976*T*LN(T); 700 N !
TYPE_DEFINITION % SEQ * !
PHASE FCC_A1 % 2 1 1 !
CONSTITUENT FCC_A1 :AL,NI%:VA: !
PARAMETER G(FCC_A1,AL:VA;0) 298.15 +GHSERAL; 700 N !
)";

} // namespace vx::test
