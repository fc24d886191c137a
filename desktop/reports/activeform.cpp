/*
 * One shared string, created on first use and changed through the reference.
 */
#include "reports/activeform.h"

namespace tv::reports
{

QString& strActiveForm()
{
    static QString form;
    return form;
}

} // namespace tv::reports
