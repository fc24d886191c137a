#include "store/collation.h"

#include <QByteArray>
#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QVariant>
#include <cctype>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace tv::store
{

namespace
{

bool isAscii(const unsigned char* s, int len)
{
    for (int i = 0; i < len; ++i)
        if (s[i] >= 0x80)
            return false;
    return true;
}

// The letters without their accents: Åsa reads as Asa.
QString withoutMarks(const QString& folded)
{
    QString out;
    const QString decomposed = folded.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// An ASCII character as QString::toCaseFolded leaves it, in any locale.
int foldedAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// TVNOCASE. Only statements use it: no index, view or trigger of a file names
// it (stores of earlier versions are brought up to date, schema.cpp), so any
// SQLite program can open, check and repair the files.
int compareFolded(void*, int lenA, const void* a, int lenB, const void* b)
{
    const auto* ua = static_cast<const unsigned char*>(a);
    const auto* ub = static_cast<const unsigned char*>(b);
    // Index seeks compare a name mostly with itself: equal bytes are equal
    // names, without folding.
    if (lenA == lenB && (lenA == 0 || std::memcmp(ua, ub, std::size_t(lenA)) == 0))
        return 0;
    if (isAscii(ua, lenA) && isAscii(ub, lenB)) {
        // Most names: the same order as below, without building strings.
        for (int i = 0; i < lenA && i < lenB; ++i) {
            const int ca = std::tolower(ua[i]);
            const int cb = std::tolower(ub[i]);
            if (ca != cb)
                return ca - cb;
        }
        return sign(lenA - lenB);
    }
    // A name beyond ASCII: folding, decomposing and dropping marks leave the
    // leading ASCII letters as they are, lowered, so a difference there
    // decides as the folded texts below would.
    for (int i = 0; i < lenA && i < lenB && ua[i] < 0x80 && ub[i] < 0x80; ++i) {
        const int ca = foldedAscii(ua[i]);
        const int cb = foldedAscii(ub[i]);
        if (ca != cb)
            return sign(ca - cb);
    }
    const QString fa = QString::fromUtf8(static_cast<const char*>(a), lenA).toCaseFolded();
    const QString fb = QString::fromUtf8(static_cast<const char*>(b), lenB).toCaseFolded();
    if (const int byLetters = withoutMarks(fa).compare(withoutMarks(fb)))
        return sign(byLetters);
    // Equal only when equal without regard to case: Asa and Åsa stay apart.
    return sign(fa.compare(fb));
}

// TVLOCALE: names in the order of the locale's collation, letter case
// ignored (Łukasz before Zoë in English and German alike). The collator and
// the sort keys of the names it met are the connection's own: a sort compares
// the same few names many times.
class LocaleOrder
{
public:
    LocaleOrder() : m_collator(QLocale()), m_plain(QLocale().language() == QLocale::C)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    int compare(int lenA, const void* a, int lenB, const void* b)
    {
        if (lenA == lenB && (lenA == 0 || std::memcmp(a, b, std::size_t(lenA)) == 0))
            return 0;
        // The C locale has no collation of its own: letters as people read
        // them, accents beside their letters, as TVNOCASE orders them.
        if (m_plain) {
            const auto* ua = static_cast<const unsigned char*>(a);
            const auto* ub = static_cast<const unsigned char*>(b);
            if (isAscii(ua, lenA) && isAscii(ub, lenB))
                return compareFolded(nullptr, lenA, a, lenB, b);
            // A copy (its texts shared): finding the second name may move
            // or drop the first one's entry.
            const PlainKey ka = plainKey(lenA, a);
            const PlainKey& kb = plainKey(lenB, b);
            if (const int byLetters = ka.letters.compare(kb.letters))
                return sign(byLetters);
            return sign(ka.folded.compare(kb.folded));
        }
        const QCollatorSortKey ka = key(lenA, a);
        return sign(ka.compare(key(lenB, b)));
    }

private:
    // TVNOCASE's forms of a name beyond ASCII, made once per name.
    struct PlainKey {
        QString letters; // folded, without accents
        QString folded;
    };

    // Names are few, a contacts import's thousands included; any text sorted
    // by it (notes, say) must not grow the cache without end.
    static constexpr int kMaxKeys = 65536;

    const QCollatorSortKey& key(int len, const void* bytes)
    {
        const QByteArray utf8 = QByteArray::fromRawData(static_cast<const char*>(bytes), len);
        auto it = m_keys.constFind(utf8);
        if (it != m_keys.constEnd())
            return *it;
        if (m_keys.size() > kMaxKeys)
            m_keys.clear();
        return *m_keys.insert(QByteArray(utf8.constData(), len),
                              m_collator.sortKey(QString::fromUtf8(utf8)));
    }

    const PlainKey& plainKey(int len, const void* bytes)
    {
        const QByteArray utf8 = QByteArray::fromRawData(static_cast<const char*>(bytes), len);
        auto it = m_plainKeys.constFind(utf8);
        if (it != m_plainKeys.constEnd())
            return *it;
        if (m_plainKeys.size() > kMaxKeys)
            m_plainKeys.clear();
        const QString folded = QString::fromUtf8(utf8).toCaseFolded();
        return *m_plainKeys.insert(QByteArray(utf8.constData(), len),
                                   PlainKey{withoutMarks(folded), folded});
    }

    QCollator m_collator;
    bool m_plain;
    QHash<QByteArray, QCollatorSortKey> m_keys;
    QHash<QByteArray, PlainKey> m_plainKeys;
};

int compareByLocale(void* order, int lenA, const void* a, int lenB, const void* b)
{
    return static_cast<LocaleOrder*>(order)->compare(lenA, a, lenB, b);
}

void dropLocaleOrder(void* order)
{
    delete static_cast<LocaleOrder*>(order);
}

int registerOnOpen(sqlite3* handle, const char**, const void*)
{
    registerCollations(handle);
    return SQLITE_OK;
}

} // namespace

void registerCollations(sqlite3* handle)
{
    if (!handle)
        return;
    sqlite3_create_collation_v2(handle, "TVNOCASE", SQLITE_UTF8, nullptr, &compareFolded, nullptr);
    sqlite3_create_collation_v2(handle, "TVLOCALE", SQLITE_UTF8, new LocaleOrder, &compareByLocale,
                                &dropLocaleOrder);
}

bool inDisplayOrder(const QStringList& texts)
{
    LocaleOrder order;
    QByteArray before;
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray utf8 = texts.at(i).toUtf8();
        if (i > 0 && order.compare(int(before.size()), before.constData(), int(utf8.size()),
                                   utf8.constData()) >= 0)
            return false;
        before = utf8;
    }
    return true;
}

bool equalIgnoringCase(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareFolded(nullptr, int(ua.size()), ua.constData(), int(ub.size()), ub.constData()) ==
           0;
}

void registerCollationsForEveryConnection()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registerOnOpen)); });
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace tv::store
