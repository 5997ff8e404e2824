// The main window's HTTP client. Only its connection and its connect event are used, so that is
// all the interface holds; tests put a fake in its place.
#pragma once

#include <functional>
#include <memory>

class IWebClient {
public:
    virtual ~IWebClient() = default;
    virtual bool Connected() const = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    std::function<void()> OnConnected; // raised once a connection stands
};

// The client the program starts with: no server is configured for it, so it never opens a
// connection and never reports one.
std::unique_ptr<IWebClient> MakeHostWebClient();
