#pragma once

#include <QDir>
#include <QObject>
#include <QString>

// What the engine asks of the program around it that depends on how the
// program talks to its user.
class IApplication
{
public:
    virtual ~IApplication() = default;

    // Asks the user for the name of a new file.
    virtual QString newFileName(const QDir& directory) = 0;
};

Q_DECLARE_INTERFACE(IApplication, "vantrel.IApplication")
