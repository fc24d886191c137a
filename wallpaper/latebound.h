#pragma once

#include <QMetaMethod>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <optional>

class QObject;
class QWidget;

// Reaching a target's members by name, the way a late-bound caller does: properties are read
// and written through the meta-object system and methods are found by name and called with
// arguments converted to their declared types. A member the target lacks is reported as a
// failed call, so the caller can skip that step.
namespace vorn::late
{

// The value of a declared or dynamic property, empty when the target has none.
std::optional<QVariant> get(const QObject* target, const char* name);

// Writes an existing property; false when the target lacks it or refuses the value.
// Never adds a dynamic property.
bool set(QObject* target, const char* name, const QVariant& value);

// A method of the target looked up once by name and number of arguments, then called as
// often as needed.
class Method
{
public:
    Method(QObject* target, const char* name, int argumentCount);

    bool isValid() const { return m_method.isValid(); }

    // Calls the method. False when the method is missing, an argument does not convert, or
    // the method itself answers false. The method's own result goes to *result when given.
    bool call(const QVariantList& arguments, QVariant* result = nullptr) const;

    static constexpr int kMaxArguments = 10;

private:
    QObject* m_target = nullptr;
    QMetaMethod m_method;
    // Looked up once: a tiling run calls the same method a thousand times.
    std::array<QMetaType, kMaxArguments> m_types;
    QMetaType m_returnType;
};

// Looks up and calls a method in one go.
bool call(QObject* target, const char* name, const QVariantList& arguments = {},
          QVariant* result = nullptr);

// The settings section of a target: its Name, with its Index when it has one. Empty when the
// target has no Name.
std::optional<QString> targetSection(const QObject* target);

} // namespace vorn::late

namespace vorn
{
// The window a target draws on: the target itself when it is a widget, else its parent.
QWidget* widgetOf(QObject* frm);
} // namespace vorn
