// Every window as the Qt front end builds it, read back against its description: each
// control's object name, parent, rectangle and place in the keyboard order.
#include <QApplication>
#include <QtTest>

#include "UiFixture.h"
#include "UiSuites.h"
#include "presenters/WindowDescriptions.h"

namespace ostv::test {
namespace {

QWidget* BuiltWindow(const std::string& name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isWindow() && widget->objectName() == QString::fromStdString(name))
            return widget;
    return nullptr;
}

// The described controls that take the focus by Tab, in the order Tab visits them.
QStringList TabChain(QWidget* window, const WindowDescription& d)
{
    QStringList described;
    for (const ControlDescription& c : d.controls)
        described << QString::fromStdString(c.name);
    QStringList chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && described.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    return chain;
}

class WindowDescriptionsTest : public QObject {
    Q_OBJECT
private slots:
    void EveryControlIsBuiltAsDescribed()
    {
        UiWorld world;
        for (const WindowDescription* d : AllWindowDescriptions()) {
            const QString window = QString::fromStdString(d->name);
            QWidget* form = BuiltWindow(d->name);
            QVERIFY2(form, qPrintable(window + " is not built"));
            QCOMPARE(form->size(), QSize(d->clientWidth, d->clientHeight));
            for (const ControlDescription& c : d->controls) {
                const QString what = window + "." + QString::fromStdString(c.name);
                auto* widget = form->findChild<QWidget*>(QString::fromStdString(c.name));
                QVERIFY2(widget, qPrintable(what + " is not built"));
                const std::string parent = c.parent.empty() ? d->name : c.parent;
                QCOMPARE(widget->parentWidget()->objectName().toStdString(), parent);
                QVERIFY2(widget->geometry() == QRect(c.place.left, c.place.top, c.place.width, c.place.height),
                         qPrintable(what + " is not at its place"));
                QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), c.TabStop());
            }
            QStringList order;
            for (const ControlDescription* c : d->TabOrder())
                order << QString::fromStdString(c->name);
            // Tab goes round: where the walk from the window starts the cycle does not matter.
            QStringList chain = TabChain(form, *d);
            if (const qsizetype first = chain.indexOf(order.value(0)); first > 0)
                chain = chain.mid(first) + chain.mid(0, first);
            QCOMPARE(chain, order);
        }
    }
};

}  // namespace

std::unique_ptr<QObject> MakeWindowDescriptionsTest()
{
    return std::make_unique<WindowDescriptionsTest>();
}

}  // namespace ostv::test

#include "WindowDescriptionsTest.moc"
