#pragma once

#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <optional>

namespace widgetmodel {

// The snapshot's byte form: UTF-8 JSON, compact, the keys of every object in ascending order, optional fields
// left out (never null), every array written, dates by WidgetDateFormat (whole seconds, Z).
QByteArray encodeWidgetSnapshot(const WidgetSnapshot& snapshot);

// Reads the byte form strictly: the top level is one object; every required key is there with its JSON type;
// an optional key that is absent or null has no value; integers are whole numbers within 64 bits (5.5 and "5"
// fail); enumeration texts come from their tables; dates are WidgetDateFormat's. Unknown keys are ignored.
// Any failure fails the whole document, with no partial result. The schema version is read, not judged: that is
// the store's rule.
//
// Made once per process (shared()) and immutable afterwards, so loads on any thread share it without a lock.
class WidgetSnapshotDecoder {
public:
    using DateReader = std::optional<QDateTime> (*)(QStringView text);

    explicit WidgetSnapshotDecoder(DateReader readDate);

    // The process's decoder, configured with the snapshot's date form; built on first use, safe when two threads
    // reach it together.
    static const WidgetSnapshotDecoder& shared();

    // The snapshot, or none; failure (when given) receives where and why it failed, for tests and logs.
    std::optional<WidgetSnapshot> decode(const QByteArray& json, QString* failure = nullptr) const;

private:
    DateReader readDate_;
};

} // namespace widgetmodel
