/*
 * Supplies a client that stays offline: connecting and disconnecting do nothing, and OnConnected
 * is not raised here.
 */
#include "uWebClient.h"

namespace {

class THostWebClient : public IWebClient {
public:
    bool Connected() const override { return false; }
    void Connect() override {}
    void Disconnect() override {}
};

} // namespace

std::unique_ptr<IWebClient> MakeHostWebClient() { return std::make_unique<THostWebClient>(); }
