/*
 * Fills the head of a signature's history window: a name, a summary line and up to four lines of
 * references. Leading() names two statements, and ShowLeading() reads their rows by the same
 * positions, 0 for the signature and 1 for its references, so the two must change together. A new
 * answer replaces the reference lines, while the name and summary views stay and get new texts.
 */
#include "wSignature.h"

#include "LinkView.h"

#include <AlertDetails.h>

#include <StringView.h>

namespace {

constexpr float kMargin = 8;
constexpr float kLineHeight = 16;
// References beyond these are counted on the last line.
constexpr size_t kMostReferences = 4;
// 46 + 16 * 4 = 110. The 46 is also where ShowLeading() starts the reference lines, so both must
// move together.
constexpr float kTop = 46 + kLineHeight * kMostReferences;

// A NULL becomes a null pointer. The texts are not copied here, so use the result while `rows`
// still lives.
std::vector<std::vector<const char*>> FieldsOf(const alerts::Rows& rows)
{
    std::vector<std::vector<const char*>> out(size_t(rows.count()));
    for (int row = 0; row < rows.count(); ++row)
        for (int field = 0; field < rows.fields(); ++field)
            out[size_t(row)].push_back(rows.isNull(row, field) ? nullptr : rows.text(row, field));
    return out;
}

} // namespace

TwSignature::TwSignature(const BMessenger& mainWindow, const alerts::SignatureKey& key)
    : THistoryWindow(mainWindow, alerts::signatureTitle(key), alerts::signatureSubject(key), "", "signature",
                     alerts::signatureTallies(), kTop),
      fKey(key)
{
    const float width = Bounds().Width();
    svName = AddCaption(BRect(kMargin, 6, width - kMargin, 22), "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    svInfo = new BStringView(BRect(kMargin, 26, width - kMargin, 42), "svInfo", "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    View->AddChild(svInfo);
}

std::vector<alerts::Statement> TwSignature::Leading() const
{
    return {alerts::signatureInfoStatement(fKey), alerts::signatureReferencesStatement(fKey)};
}

void TwSignature::ShowLeading(const std::vector<alerts::Rows>& rows)
{
    if (rows.size() < 2)
        return;
    const alerts::SignatureSummary summary = alerts::signatureSummary(fKey, FieldsOf(rows[0]));
    svName->SetText(summary.name.c_str());
    svInfo->SetText(summary.line.c_str());

    // RemoveSelf() first: a view has to leave its parent before it is deleted.
    for (BStringView* line : references) {
        line->RemoveSelf();
        delete line;
    }
    references.clear();
    alerts::FieldRows referenceRows;
    for (const std::vector<const char*>& row : FieldsOf(rows[1])) {
        alerts::FieldRow& fields = referenceRows.emplace_back();
        for (const char* value : row)
            fields.push_back(value != nullptr ? alerts::Field(value) : std::nullopt);
    }
    const std::vector<alerts::Reference> all = alerts::referencesFromRows(referenceRows);
    const float width = Bounds().Width();
    const uint32 mode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
    float top = 46;
    // Reads `top` by reference, so the lines fall at 46, 62, 78 and 94 as the loop advances it.
    auto frame = [&] { return BRect(kMargin, top, width - kMargin, top + kLineHeight - 2); };
    for (size_t i = 0; i < all.size() && i < kMostReferences; ++i, top += kLineHeight) {
        const alerts::Reference& reference = all[i];
        // The fourth line doubles as the count: of 6 references it shows the fourth and "2 more"
        // (6 - 3 - 1), as plain text even if that one has an address. Exactly 4 get no count.
        if (i + 1 == kMostReferences && all.size() > kMostReferences) {
            const std::string more = reference.Label() + " and " + std::to_string(all.size() - i - 1) +
                                     " more (an alert's details list them all)";
            references.push_back(new BStringView(frame(), "reference", more.c_str(), mode));
        } else if (reference.url.empty()) {
            references.push_back(new BStringView(frame(), "reference", reference.Label().c_str(), mode));
        } else {
            references.push_back(
                new LinkView(frame(), "link", reference.Label() + "  " + reference.url, reference.url, mode));
        }
        View->AddChild(references.back());
    }
    if (all.empty()) {
        references.push_back(new BStringView(frame(), "reference", "No references.", mode));
        View->AddChild(references.back());
    }
}
