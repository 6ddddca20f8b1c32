// The print and page-setup dialogs shown to a person. The print scale has
// no place in the printer's own settings, so both dialogs get a Scale field.
#include "toolbox/printing.h"

#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/pass_guard.h"
#include "toolbox/utility.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QWidget>

namespace {

QSpinBox *scale_field(QWidget *parent, int16_t scale)
{
    auto *field = new QSpinBox(parent);
    field->setRange(20, 500);
    field->setSuffix(QStringLiteral(" %"));
    field->setValue(scale);
    return field;
}

bool run_print_dialog(PrintDialogRequest &request)
{
    // Where no person could answer, the dialog counts as cancelled.
    if (!can_show_message_box())
        return false;
    if (request.setup) {
        QPageSetupDialog dialog(request.printer, G->hwndFrame);
        own_by_frame(&dialog);
        QSpinBox *field = nullptr;
        if (auto *layout = qobject_cast<QBoxLayout *>(dialog.layout())) {
            auto *row = new QWidget(&dialog);
            auto *form = new QFormLayout(row);
            field = scale_field(row, request.scale);
            form->addRow(QStringLiteral("Scale:"), field);
            layout->insertWidget(layout->count() - 1, row);
        }
        HeldLoop held;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (field)
            request.scale = int16_t(field->value());
        return true;
    }
    QPrintDialog dialog(request.printer, G->hwndFrame);
    own_by_frame(&dialog);
    dialog.setMinMax(1, 9999);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, request.offer_selection);
    auto *tab = new QWidget;
    tab->setWindowTitle(QStringLiteral("Scale"));
    auto *form = new QFormLayout(tab);
    QSpinBox *field = scale_field(tab, request.scale);
    form->addRow(QStringLiteral("Scale:"), field);
    dialog.setOptionTabs({tab});
    HeldLoop held;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.scale = int16_t(field->value());
    request.selection = request.printer->printRange() == QPrinter::Selection;
    return true;
}

} // namespace

PrintDialogRunner print_dialog_runner = run_print_dialog;
