#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tv::registry
{

// The roots a key path is opened under.
enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users };

// Value types as the registry numbers them.
enum ValueType : quint32 {
    TypeNone = 0,
    TypeString = 1,
    TypeExpandString = 2,
    TypeBinary = 3,
    TypeDword = 4,
    TypeMultiString = 7,
};

struct Value {
    quint32 type = TypeNone;
    QByteArray data; // as stored: a string value ends in its NUL
};

// A read-only key/value store in the shape of the registry (root, key path,
// value name), read from a file in the registry editor's export format:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Tool]
//   "PATH"="/usr/bin/tool"        a string, stored with its NUL
//   "Count"=dword:0000000a        a 32-bit number, little-endian
//   "Raw"=hex(1):61,62            any type, the bytes exactly as given
//   @="default value"
//
// Key paths and value names are matched without regard to letter case, as
// the registry matches them. The file is $TICKVALE_REGISTRY when set, else
// <generic config location>/Tickvale/registry.reg; a missing file is an
// empty registry.
class Key
{
public:
    static QString defaultPath();

    // Opens a key; no value when the file lacks it.
    static std::optional<Key> open(Root root, const QString& keyPath,
                                   const QString& file = defaultPath());

    // Reads a value into a buffer of `bufferSize` bytes: no value when the
    // key lacks it or it does not fit.
    std::optional<Value> query(const QString& name, int bufferSize) const;

private:
    struct Named {
        QString name;
        Value value;
    };
    QList<Named> m_values;
};

// Root names as the file writes them ("HKEY_LOCAL_MACHINE").
QString rootName(Root root);

} // namespace tv::registry
