/*
 * Sends the text typed by the user, with the order's number, to the server as a claim. loadView
 * builds the controls, viewWillAppear fills them from orderId and customerName, and
 * sendClaimAction makes the request while the veil is shown. A successful answer leads back to the
 * all-orders screen; a failed one leaves the user here.
 */
#include "ordermanagement/ClaimOrderViewController.h"

#include "network/NetworkManager.h"
#include "ordermanagement/AllOrdersManagementViewController.h"
#include "ordermanagement/OrdersPresentation.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"
#include "ui/RoundedUIButton.h"
#include "ui/RoundedUITextView.h"

ClaimOrderViewController::ClaimOrderViewController()
    : ClaimOrderViewController(NetworkManager::shared())
{
}

ClaimOrderViewController::ClaimOrderViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
    declareSegue(ui::SegueDeclaration::unwind(allOrdersSegueIdentifier, AllOrdersManagementViewController::unwindToAllOrdersAction));
}

void ClaimOrderViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();

    addCloseButton(root, [this] { closeAction(); });
    auto title = root.add<ui::Label>("titleLabel");
    title->setFrame({20, 80, bounds.size.width - 40, 60});
    title->setNumberOfLines(2);
    titleLabel = title;
    auto comment = root.add<RoundedUITextView>("commentText");
    comment->setFrame({20, 160, bounds.size.width - 40, 300});
    comment->setDelegate(this);
    commentText = comment;
    auto send = root.add<RoundedUIButton>("sendClaimButton");
    send->setTitle("Enviar reclamación");
    send->setFrame({20, 480, bounds.size.width - 40, 50});
    send->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { sendClaimAction(); });
    sendClaimButton = send;
    veloView = addVeil(root, "veloView");
}

// Runs at each appearance, so a comment left from an earlier one is emptied. orderId and
// customerName have to be set before this point, since the title is not rebuilt later.
void ClaimOrderViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    titleLabel->setText("Nueva reclamación sobre el pedido " + std::to_string(orderId) + " - " + customerName);
    commentText->setText("");
}

void ClaimOrderViewController::sendClaimAction()
{
    const std::string comment = commentText->text();
    // Only a wholly empty text is refused; a comment of spaces alone is sent.
    if (comment.empty()) {
        ui::AlertPresenter::show(*this, "Atencion", "Has de informar de un comentario.", "Ok", std::nullopt, {});
        return;
    }
    veloView->setHidden(false);
    // The request's callbacks hold the screen, so it outlives a slow answer. This needs the
    // controller to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<ClaimOrderViewController>(shared_from_this());
    networkManager_.claimOrder(orderId, comment,
        [self](const std::string& message) {
            self->veloView->setHidden(true);
            self->commentText->setText("");
            // The acknowledgement holds the screen weakly and does nothing once it is gone.
            showAcknowledgedMessage(*self, message, [weak = std::weak_ptr<ClaimOrderViewController>(self)] {
                if (auto screen = weak.lock())
                    screen->performSegue(allOrdersSegueIdentifier);
            });
        },
        [self](const NetworkError& error, const ServerMessages& messages) {
            // The comment stays, to be sent again.
            showRequestFailure(*self, self->veloView.lock(), error, messages);
        });
}

void ClaimOrderViewController::closeAction()
{
    closeScreen(*this);
}
