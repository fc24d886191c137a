#include "wallpaper/latebound.h"

#include "wallpaper/arith16.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>

namespace vorn::late
{

std::optional<QVariant> get(const QObject* target, const char* name)
{
    if (!target)
        return std::nullopt;
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index >= 0) {
        const QMetaProperty property = meta->property(index);
        if (!property.isReadable())
            return std::nullopt;
        QVariant value = property.read(target);
        if (!value.isValid())
            return std::nullopt;
        return value;
    }
    if (target->dynamicPropertyNames().contains(QByteArray(name)))
        return target->property(name);
    return std::nullopt;
}

bool set(QObject* target, const char* name, const QVariant& value)
{
    if (!target)
        return false;
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index >= 0) {
        const QMetaProperty property = meta->property(index);
        return property.isWritable() && property.write(target, value);
    }
    if (target->dynamicPropertyNames().contains(QByteArray(name))) {
        // setProperty would add a dynamic property under an unknown name, hence the check above.
        // It returns false for dynamic properties even when it stores the value, so its answer is
        // not used.
        target->setProperty(name, value);
        return true;
    }
    return false;
}

namespace
{

// A whole number to a floating-point parameter, the commonest conversion of a call (tile
// positions), without the general converters' look-ups.
bool convertNumber(const QVariant& from, QMetaType type, QVariant* to)
{
    if (from.metaType().id() != QMetaType::Int)
        return false;
    const int value = *static_cast<const int*>(from.constData());
    if (type.id() == QMetaType::Double)
        *to = QVariant(double(value));
    else if (type.id() == QMetaType::Float)
        *to = QVariant(float(value));
    else
        return false;
    return true;
}

} // namespace

Method::Method(QObject* target, const char* name, int argumentCount) : m_target(target)
{
    if (!target || argumentCount > kMaxArguments)
        return;
    const QMetaObject* meta = target->metaObject();
    const QByteArray wanted(name);
    // From the most derived class down, so a subclass's method wins over its base's.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.name() != wanted ||
            method.parameterCount() != argumentCount)
            continue;
        if (method.methodType() == QMetaMethod::Method ||
            method.methodType() == QMetaMethod::Slot) {
            m_method = method;
            for (int p = 0; p < argumentCount; ++p)
                m_types[std::size_t(p)] = method.parameterMetaType(p);
            m_returnType = method.returnMetaType();
            return;
        }
    }
}

bool Method::call(const QVariantList& arguments, QVariant* result) const
{
    if (!m_method.isValid() || arguments.size() != m_method.parameterCount())
        return false;
    // Every declared type must be known to be called through its value's storage.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (!m_types[std::size_t(i)].isValid())
            return false;

    // Each argument converted to the declared type; a QVariant parameter takes it as it is.
    std::array<QVariant, kMaxArguments> converted;
    std::array<void*, kMaxArguments + 1> argv{};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const auto at = std::size_t(i);
        const QMetaType type = m_types[at];
        QVariant& value = converted[at];
        if (type.id() == QMetaType::QVariant) {
            value = arguments[i];
            argv[at + 1] = &value;
            continue;
        }
        if (arguments[i].metaType() == type) {
            value = arguments[i];
        } else if (!convertNumber(arguments[i], type, &value)) {
            value = arguments[i];
            if (!value.convert(type))
                return false;
        }
        argv[at + 1] = value.data();
    }

    QVariant returned;
    if (m_returnType.id() == QMetaType::QVariant) {
        argv[0] = &returned;
    } else if (m_returnType.isValid() && m_returnType.id() != QMetaType::Void) {
        returned = QVariant(m_returnType);
        argv[0] = returned.data();
    }

    // Straight into the target's dispatcher: the arguments are of the declared types already,
    // so nothing is looked up by name on each call.
    QMetaObject::metacall(m_target, QMetaObject::InvokeMetaMethod, m_method.methodIndex(),
                          argv.data());
    if (result)
        *result = returned;
    // A method that answers with a Boolean tells whether it did its work.
    if (m_returnType.id() == QMetaType::Bool)
        return returned.toBool();
    return true;
}

bool call(QObject* target, const char* name, const QVariantList& arguments, QVariant* result)
{
    return Method(target, name, int(arguments.size())).call(arguments, result);
}

std::optional<QString> targetSection(const QObject* target)
{
    const auto name = get(target, "Name");
    if (!name)
        return std::nullopt;
    std::optional<int> index;
    if (const auto value = get(target, "Index")) {
        bool ok = false;
        // An Index that does not convert, such as "abc", counts as missing; "3" gives 3.
        const int number = value->toInt(&ok);
        if (ok)
            index = number;
    }
    return sectionName(name->toString(), index);
}

} // namespace vorn::late

QWidget* vorn::widgetOf(QObject* frm)
{
    // qobject_cast turns null into null, so a null frm reaches the last line. Only the direct
    // parent is tried.
    if (auto* widget = qobject_cast<QWidget*>(frm))
        return widget;
    return frm ? qobject_cast<QWidget*>(frm->parent()) : nullptr;
}
