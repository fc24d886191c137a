#pragma once

#include "components/property_bag.h"

#include <QString>

class QObject;

namespace tv
{

// The path of a library installed beside the program (QCoreApplication::applicationDirPath()).
QString besideProgram(const QString& fileName);

// Creates a control from its programmatic identifier, the way a form loads one:
//  1. the library is the one the component registry names for progid; when it names none, or
//     that one cannot be used, fallbackLibrary (for example besideProgram("libVorn_Tilo.so"));
//  2. the library is loaded with QLibrary and its DllGetClassObject(progid, "IClassFactory")
//     gives a factory whose CreateInstance(parent) makes the control;
//  3. its properties are restored: ReadProperties(saved->values()) from the form's saved data,
//     or InitProperties() for a new instance when saved is null.
// Returns the control (owned by parent), or null with *reason saying why in one line.
QObject* createControl(const QString& progid, const QString& fallbackLibrary, QObject* parent,
                       const PropertyBag* saved, QString* reason = nullptr);

// The control's properties as its form saves them (its WriteProperties()). False when the
// control cannot give them.
bool saveControlProperties(QObject* control, PropertyBag* bag, QString* reason = nullptr);

} // namespace tv
