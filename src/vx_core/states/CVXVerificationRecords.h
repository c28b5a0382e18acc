#pragma once

#include <QList>
#include <QString>

class CVXGibbs;

// The verification records of a Gibbs system, with the system they belong to.
struct CVXVerificationRecords
{
    explicit CVXVerificationRecords(CVXGibbs* owner) : Owner(owner) {}

    QList<QString> Records;
    CVXGibbs* Owner = nullptr;
};
