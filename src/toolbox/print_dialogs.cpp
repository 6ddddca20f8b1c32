// The print and page-setup dialogs shown to a person. The print scale has
// no place in the printer's own settings, so both dialogs get a Scale field.
#include "toolbox/printing.h"

#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/pass_guard.h"
#include "toolbox/utility.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPageSize>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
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

// The page setup of pages that go to a PDF file (no print service runs, or
// the last job printed to a file). The toolkit's page setup dialog serves
// the print service's printers only: on a file it warns on the error output
// on every showing. The paper, its orientation and the scale are asked here.
bool run_file_page_setup(PrintDialogRequest &request)
{
    QDialog dialog(G->hwndFrame);
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
    own_by_frame(&dialog);
    auto *form = new QFormLayout(&dialog);

    auto *paper = new QComboBox(&dialog);
    const QPageSize now = request.printer->pageLayout().pageSize();
    for (QPageSize::PageSizeId id : {QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid, QPageSize::Executive,
                                     QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B4, QPageSize::B5})
        paper->addItem(QPageSize::name(id), QVariant::fromValue(QPageSize(id)));
    int shown = paper->findText(now.name());
    if (shown < 0) {
        // A paper of the piece's own size stays offered as it is.
        paper->addItem(now.name(), QVariant::fromValue(now));
        shown = paper->count() - 1;
    }
    paper->setCurrentIndex(shown);
    form->addRow(QStringLiteral("Paper:"), paper);

    auto *orientation = new QWidget(&dialog);
    auto *row = new QHBoxLayout(orientation);
    row->setContentsMargins(0, 0, 0, 0);
    auto *portrait = new QRadioButton(QStringLiteral("Portrait"), orientation);
    auto *landscape = new QRadioButton(QStringLiteral("Landscape"), orientation);
    row->addWidget(portrait);
    row->addWidget(landscape);
    (request.printer->pageLayout().orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    form->addRow(QStringLiteral("Orientation:"), orientation);

    QSpinBox *field = scale_field(&dialog, request.scale);
    form->addRow(QStringLiteral("Scale:"), field);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    paper->setFocus();

    HeldLoop held;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.printer->setPageSize(paper->currentData().value<QPageSize>());
    request.printer->setPageOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    request.scale = int16_t(field->value());
    return true;
}

// The dialog's OK first checks the output file it names (a question about
// overwriting it, a warning about a folder or a file not writable). A
// Selection printed to a file writes none of it: its EPS file is asked for
// afterwards, so the dialog is accepted without those questions.
void let_selection_skip_file_checks(QPrintDialog &dialog)
{
    auto *selection = dialog.findChild<QRadioButton *>(QStringLiteral("printSelection"));
    auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!selection || !file)
        return;
    for (QDialogButtonBox *buttons : dialog.findChildren<QDialogButtonBox *>()) {
        if (!QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
            continue;
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, selection, file] {
            if (selection->isChecked() && file->isEnabled())
                dialog.accept();
            else
                QMetaObject::invokeMethod(&dialog, "_q_checkFields");
        });
    }
}

bool run_print_dialog(PrintDialogRequest &request)
{
    // Where no person could answer, the dialog counts as cancelled.
    if (!can_show_message_box())
        return false;
    if (request.setup && request.printer->outputFormat() != QPrinter::NativeFormat)
        return run_file_page_setup(request);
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
    let_selection_skip_file_checks(dialog);
    HeldLoop held;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.scale = int16_t(field->value());
    request.selection = request.printer->printRange() == QPrinter::Selection;
    return true;
}

} // namespace

PrintDialogRunner print_dialog_runner = run_print_dialog;
