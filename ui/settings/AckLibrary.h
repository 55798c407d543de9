#pragma once

#include <QtCore/QString>

#include <vector>

namespace settings {

// One library the acknowledgements credit, shown exactly as written (never translated). `name` is its identity: the
// names in one list differ.
struct AckLibrary {
    QString name;
    QString version; // as written: "3.x" is fine
    QString license; // an SPDX identifier
    QString url;     // the project's page; the row's link and tooltip

    const QString& id() const { return name; }
    bool operator==(const AckLibrary&) const = default;
};

// A licence text the sheet links to.
struct AckLicenseText {
    QString title;
    QString url;

    bool operator==(const AckLicenseText&) const = default;
};

// The libraries of the iPhone and iPad feature, in the order shown.
const std::vector<AckLibrary>& defaultAckLibraries();
// The GNU LGPL 2.1 and the Apache License 2.0, in the order shown.
const std::vector<AckLicenseText>& ackLicenseTexts();

} // namespace settings
