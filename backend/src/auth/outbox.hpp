// The local mail outbox: there is no mail server, so each message is a file the developer opens.
#pragma once

#include <filesystem>
#include <string>

namespace zunta::backend::auth {

class Outbox {
 public:
  explicit Outbox(std::filesystem::path dir);
  // Writes one message and answers its path.
  std::filesystem::path send(const std::string& to, const std::string& subject, const std::string& text,
                             const std::string& kind);

 private:
  std::filesystem::path dir_;
};

}  // namespace zunta::backend::auth
