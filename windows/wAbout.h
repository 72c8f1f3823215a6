// TwAbout: the About window. Names the product and its author and shows the
// address of the product's web page; a click on either line opens that page
// with the preferred application for "text/html", and "OK" closes the window.
// Made anew by each choice of "About"; the platform deletes it when it quits.
// When the page cannot be opened, a line under the address says so
// (svStatus, empty until then; see LinkView's kLinkLaunchFailed).
#pragma once

#include "Form.h"

class BStringView;
template <class T> class TButton;
template <class T> class TStringView;

class TwAboutView : public TFormView {
public:
    TwAboutView(TForm* form, const char* name) : TFormView(form, name) {}
};

class TwAbout : public TForm {
public:
    TwAbout();
    ~TwAbout() override;
    void MessageReceived(BMessage* message) override;

    virtual void FormCreate();
    virtual void FormDestroy();
    virtual void cbOKInvoked();
    virtual void StringView1MouseDown(BPoint where);
    virtual void StringView2MouseDown(BPoint where);
    virtual void StringView2MouseMoved(BPoint where, uint32 transit, const BMessage* dragged);

    void _formInit();

    TButton<TwAbout>* cbOK = nullptr;
    TStringView<TwAbout>* StringView1 = nullptr;
    TStringView<TwAbout>* StringView2 = nullptr;
    // The line under the address that says when the page could not be opened.
    BStringView* svStatus = nullptr;
};
