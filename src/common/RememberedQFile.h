#pragma once

#include <QFile>
#include <QString>

// A QFile that records its name in rememberedFiles when it is made. The name
// is kept as given; nothing is opened.
class RememberedQFile : public QFile
{
public:
    explicit RememberedQFile(const QString& name);
    ~RememberedQFile() override;
};
