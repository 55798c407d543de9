/*
 * Turns the kinds of accessory into text and back, and holds the text tests used to guess a kind
 * from a device's name. One constant table, read by position, supplies the raw values, the display
 * keys and the symbol lists, so its rows must keep the order of the enum. The name words listed
 * near the end are meant to be passed to the classifier as tokens, while symbol candidates go to
 * the resolver together with a lookup that the caller supplies. Nothing here changes after its
 * first use.
 */
#include "devices/DeviceKind.h"

#include "foundation/Localized.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

using namespace foundation;

namespace devices {

namespace {

// One row of the table. The strings are literals that get decoded as Latin-1, so text outside that
// range would come out garbled.
struct KindInfo {
    const char* raw;
    // Must equal the literal in the same kind's case in displayName(), since the key is written in
    // both places and nothing compares them.
    const char* displayKey;
    // Best first; unused places stay null.
    std::array<const char*, 5> symbols;
};

constexpr const char* kFallbackComment = "DeviceKind fallback name";
// Returned without asking the caller's predicate, so it is the one symbol name that may come back
// unconfirmed.
constexpr const char* kFallbackSymbol = "battery.100";

// Indexed by DeviceKind::Value.
const KindInfo kKinds[DeviceKind::kCount] = {
    {"airpods", "AirPods", {"airpods", "earbuds"}},
    {"airpodsGen2", "AirPods (2nd gen)", {"airpods", "earbuds"}},
    {"airpodsGen3", "AirPods (3rd gen)", {"airpods.gen3", "airpods", "earbuds"}},
    {"airpodsGen4", "AirPods (4th gen)", {"airpods.gen4", "airpods", "earbuds"}},
    {"airpodsPro", "AirPods Pro", {"airpods.pro", "airpodspro", "airpods", "earbuds"}},
    {"airpodsPro2", "AirPods Pro (2nd gen)", {"airpods.pro.2", "airpods.pro", "airpodspro", "airpods", "earbuds"}},
    {"airpodsMax", "AirPods Max", {"airpods.max", "airpodsmax", "headphones"}},
    {"beats", "Beats", {"beats.headphones", "headphones"}},
    {"beatsStudioBuds", "Beats Studio Buds", {"beats.studiobuds", "beats.earphones", "earbuds"}},
    {"powerbeats", "Powerbeats", {"beats.powerbeats", "beats.earphones", "earbuds"}},
    {"powerbeatsPro", "Powerbeats Pro", {"beats.powerbeatspro", "beats.powerbeats", "earbuds"}},
    {"beatsSolo", "Beats Solo", {"beats.headphones", "headphones"}},
    {"beatsFit", "Beats Fit", {"beats.fitpro", "beats.earphones", "earbuds"}},
    {"magicMouse", "Magic Mouse", {"magicmouse", "magicmouse.fill", "computermouse", "computermouse.fill"}},
    {"magicKeyboard", "Magic Keyboard", {"keyboard", "keyboard.fill"}},
    {"magicTrackpad",
     "Magic Trackpad",
     {"inset.filled.bottomhalf.rectangle", "trackpad", "trackpad.fill", "rectangle"}},
    {"appleWatch", "Apple Watch", {"applewatch", "applewatch.side.right"}},
    {"iPhone", "iPhone", {"iphone", "iphone.gen3", "iphone.gen2"}},
    {"iPad", "iPad", {"ipad", "ipad.gen2", "ipad.gen1"}},
    {"headphones", "Headphones", {"headphones"}},
    {"mouse", "Mouse", {"computermouse", "computermouse.fill"}},
    {"keyboard", "Keyboard", {"keyboard"}},
    {"gameController", "Game Controller", {"gamecontroller", "gamecontroller.fill"}},
    {"other",
     "Bluetooth Device",
     {"dot.radiowaves.left.and.right", "antenna.radiowaves.left.and.right", "battery.100"}},
};

// Precondition: the value is one of the declared enumerators, because it is used directly as the
// row number. For example, airpodsGen3 is 2 and so reads the third row.
const KindInfo& info(DeviceKind::Value value)
{
    return kKinds[static_cast<std::size_t>(value)];
}

// Tokens that are real words on their own but also sit inside unrelated longer words ("Pirato", "Mausoleum"),
// so they only count as a whole word of the name.
const QSet<QString>& wholeWordTokens()
{
    // A token listed here changes how classify() treats it for every caller. Both entries also
    // stand in mouseNameWords(), and they must be spelled exactly as there to be recognised.
    static const QSet<QString> tokens{QStringLiteral("rato"), QStringLiteral("maus")};
    return tokens;
}

// Maximal runs of letters and digits, by code point so that names outside the Basic Multilingual Plane split
// as they read.
QSet<QString> words(const QString& text)
{
    // As a set, the result drops repeats and word order, which is enough for the membership test
    // in classify(). "logi-maus 2" gives "logi", "maus" and "2".
    QSet<QString> result;
    QList<char32_t> current;
    const auto flush = [&] {
        // Two separators in a row, or one at the start, leave an empty run, which must not be
        // stored as a word.
        if (!current.isEmpty()) result.insert(QString::fromUcs4(current.constData(), current.size()));
        current.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        // Punctuation, blanks, underscores and combining marks are neither letters nor digits, so
        // each of them ends a run.
        if (QChar::isLetterOrNumber(c))
            current.append(c);
        else
            flush();
    }
    // A name that ends in a letter or digit has no separator after its last run, so without this
    // call that word would be lost.
    flush();
    return result;
}

QStringList toStringList(const std::array<const char*, 5>& names)
{
    QStringList list;
    // Goes through all five places and skips the nulls, since a full row, such as the one for
    // airpodsPro2, has no null to stop at.
    for (const char* name : names)
        if (name) list.append(QString::fromLatin1(name));
    return list;
}

} // namespace

std::optional<DeviceKind> DeviceKind::fromRawValue(const QString& raw)
{
    // A linear scan over the 24 rows. The comparison is exact, so "AirPods" finds nothing while
    // "airpods" does.
    for (const Value value : all())
        if (raw == QLatin1String(info(value).raw)) return DeviceKind(value);
    return std::nullopt;
}

QString DeviceKind::rawValue() const
{
    return QString::fromLatin1(info(value_).raw);
}

QString DeviceKind::displayKey() const
{
    return QString::fromLatin1(info(value_).displayKey);
}

// Literal keys, one call per kind, so that the check of the string tables finds every text the kinds show.
QString DeviceKind::displayName() const
{
    // There is no default label, so a compiler can warn when a new enumerator has no case here.
    switch (value_) {
    case airpods:
        return localized(QStringLiteral("AirPods"), kFallbackComment);
    case airpodsGen2:
        return localized(QStringLiteral("AirPods (2nd gen)"), kFallbackComment);
    case airpodsGen3:
        return localized(QStringLiteral("AirPods (3rd gen)"), kFallbackComment);
    case airpodsGen4:
        return localized(QStringLiteral("AirPods (4th gen)"), kFallbackComment);
    case airpodsPro:
        return localized(QStringLiteral("AirPods Pro"), kFallbackComment);
    case airpodsPro2:
        return localized(QStringLiteral("AirPods Pro (2nd gen)"), kFallbackComment);
    case airpodsMax:
        return localized(QStringLiteral("AirPods Max"), kFallbackComment);
    case beats:
        return localized(QStringLiteral("Beats"), kFallbackComment);
    case beatsStudioBuds:
        return localized(QStringLiteral("Beats Studio Buds"), kFallbackComment);
    case powerbeats:
        return localized(QStringLiteral("Powerbeats"), kFallbackComment);
    case powerbeatsPro:
        return localized(QStringLiteral("Powerbeats Pro"), kFallbackComment);
    case beatsSolo:
        return localized(QStringLiteral("Beats Solo"), kFallbackComment);
    case beatsFit:
        return localized(QStringLiteral("Beats Fit"), kFallbackComment);
    case magicMouse:
        return localized(QStringLiteral("Magic Mouse"), kFallbackComment);
    case magicKeyboard:
        return localized(QStringLiteral("Magic Keyboard"), kFallbackComment);
    case magicTrackpad:
        return localized(QStringLiteral("Magic Trackpad"), kFallbackComment);
    case appleWatch:
        return localized(QStringLiteral("Apple Watch"), kFallbackComment);
    case iPhone:
        return localized(QStringLiteral("iPhone"), kFallbackComment);
    case iPad:
        return localized(QStringLiteral("iPad"), kFallbackComment);
    case headphones:
        return localized(QStringLiteral("Headphones"), kFallbackComment);
    case mouse:
        return localized(QStringLiteral("Mouse"), "DeviceKind fallback name (generic mouse)");
    case keyboard:
        return localized(QStringLiteral("Keyboard"), "DeviceKind fallback name (generic keyboard)");
    case gameController:
        return localized(QStringLiteral("Game Controller"), kFallbackComment);
    case other:
        return localized(QStringLiteral("Bluetooth Device"), "DeviceKind fallback name (other/unknown device)");
    }
    return displayKey();
}

bool DeviceKind::isEarbud() const
{
    // The merge of readings relies on this answer: kinds listed here keep their left, right and
    // case batteries, and all others keep only the single one. A new kind falls to false until it
    // is added, which would drop its bud levels.
    switch (value_) {
    case airpods:
    case airpodsGen2:
    case airpodsGen3:
    case airpodsGen4:
    case airpodsPro:
    case airpodsPro2:
    case beatsStudioBuds:
    case powerbeatsPro:
    case beatsFit:
        return true;
    default:
        return false;
    }
}

QStringList DeviceKind::symbolCandidates() const
{
    return toStringList(info(value_).symbols);
}

QString DeviceKind::resolveSymbolName(const QStringList& candidates,
                                      const std::function<bool(const QString&)>& symbolExists)
{
    // Calling an empty std::function throws, so a missing predicate goes straight to the fallback,
    // as does an empty candidate list.
    if (symbolExists)
        for (const QString& name : candidates)
            if (symbolExists(name)) return name;
    return QString::fromLatin1(kFallbackSymbol);
}

// Tokens are tried in order and the first hit ends the search, so their order affects only the
// cost and not the answer.
bool DeviceKind::classify(const QString& name, const QStringList& tokens)
{
    const QString lower = name.toLower();
    if (lower.isEmpty()) return false;
    std::optional<QSet<QString>> nameWords; // split only when a whole-word token asks
    for (const QString& token : tokens) {
        // With "maus", the name "Hans Maus" matches because its words are "hans" and "maus", but
        // "Mausoleum" does not. A whole-word token that fails here is not retried as a substring;
        // the loop moves on to the next token.
        if (wholeWordTokens().contains(token)) {
            // The split uses the lower-cased name, as the tokens are lower-case, and later
            // whole-word tokens in the same call reuse it.
            if (!nameWords) nameWords = words(lower);
            if (nameWords->contains(token)) return true;
        } else if (!token.isEmpty() && lower.contains(token)) {
            // An empty token would otherwise match every name.
            return true;
        }
    }
    return false;
}

std::size_t qHash(DeviceKind kind, std::size_t seed) noexcept
{
    // Equal kinds share one table row and so hash alike for the same seed. The call resolves to
    // Qt's overload for QString through argument-dependent lookup, not back to this function.
    return qHash(kind.rawValue(), seed);
}

const QStringList& trackpadNameWords()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // classify() does not fold accents, which is why the spellings with and without them are both
    // listed.
    static const QStringList list{
        QStringLiteral("trackpad"), QStringLiteral("pavé tactile"),   QStringLiteral("pave tactile"),
        QStringLiteral("трекпад"),  QStringLiteral("トラックパッド"), QStringLiteral("触控板"),
        QStringLiteral("觸控板"),   QStringLiteral("트랙패드"),
    };
    return list;
}

const QStringList& mouseNameWords()
{
    // "raton" needs its own entry although it begins with "rato", because "rato" counts only as a
    // whole word.
    static const QStringList list{
        QStringLiteral("mouse"),  QStringLiteral("maus"), QStringLiteral("souris"), QStringLiteral("ratón"),
        QStringLiteral("raton"),  QStringLiteral("rato"), QStringLiteral("мышь"),   QStringLiteral("мышка"),
        QStringLiteral("マウス"), QStringLiteral("鼠标"), QStringLiteral("鼠標"),   QStringLiteral("마우스"),
    };
    return list;
}

const QStringList& keyboardNameWords()
{
    // These all match as substrings, so "tastatur" also finds a longer compound that contains it.
    static const QStringList list{
        QStringLiteral("keyboard"),   QStringLiteral("tastatur"), QStringLiteral("clavier"),
        QStringLiteral("teclado"),    QStringLiteral("tastiera"), QStringLiteral("клавиатура"),
        QStringLiteral("キーボード"), QStringLiteral("键盘"),     QStringLiteral("鍵盤"),
        QStringLiteral("키보드"),
    };
    return list;
}

QString trimmedHorizontalWhitespace(const QString& text)
{
    // The tab is tested by itself because Unicode classes it as a control character, not a space
    // separator. The no-break space is a separator and is trimmed too.
    const auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    // A line break stops the trimming from its side, so blanks behind it stay: a tab, "Pad", a
    // space and a line break lose only the tab.
    while (begin < end && horizontal(text.at(begin)))
        ++begin;
    // The bound is begin, not zero, so a text made only of blanks ends with both positions equal
    // and gives an empty result.
    while (end > begin && horizontal(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace devices
