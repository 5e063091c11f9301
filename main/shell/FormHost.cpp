/*
 * Keeps the table of form openers by class name and the one event type that window messages share.
 */
#include "FormHost.h"

#include <QMap>

TFormHost* FormMenu = nullptr;

namespace {

QMap<QString, TFormHost::FormOpener>& openers()
{
    // Built on first use, so even a registration during static initialization finds it ready.
    static QMap<QString, TFormHost::FormOpener> map;
    return map;
}

} // namespace

QEvent::Type TWindowMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TFormHost::RegisterFormOpener(const QString& formClass, FormOpener opener)
{
    openers().insert(formClass, std::move(opener));
}

const TFormHost::FormOpener* TFormHost::FormOpenerFor(const QString& formClass)
{
    auto it = openers().constFind(formClass);
    // Points into the map itself, so registering the same name again replaces the opener behind
    // it.
    return it == openers().constEnd() ? nullptr : &it.value();
}
