// The file service of project files and brand logos (signed single-use upload addresses, finalize
// with a check of the stored bytes, signed download addresses) and of the library's product
// images (upload, download, copy into another scope). Rights are the project's, the logo's
// organisation's or the library scope's, decided in SQL under the caller's identity; bytes live on
// local disk under the files folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "core/settings.hpp"
#include "core/upload_window.hpp"
#include "db/db.hpp"
#include "files/dwg_converter.hpp"
#include "http/message.hpp"

namespace zunta::backend::files {

class FileApi {
 public:
  // `admin`: the privileged connections the DWG converter records its outcomes on.
  FileApi(const Settings& settings, db::Pools& requests, db::Pools& admin, boost::asio::any_io_executor blocking,
          std::string public_url);

  std::variant<http::BodyPlan, http::Response> plan(const http::Request& head);
  boost::asio::awaitable<http::Response> handle(http::Request& request);
  http::Response too_large(const http::Request& head, std::uint64_t limit) const;
  // The address the signed addresses start with, known once the port is bound.
  void set_public_url(std::string url) { public_url_ = std::move(url); }
  // Converts the drawing sources left waiting by an earlier run, on the first loop.
  void resume_conversions(const boost::asio::any_io_executor& first_loop);

 private:
  boost::asio::awaitable<http::Response> upload(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> finalize(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> download(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> brand_upload(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> brand_finalize(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> brand_download(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> put_object(const http::Request& request, bool brand);
  boost::asio::awaitable<http::Response> get_object(const http::Request& request, bool brand);
  boost::asio::awaitable<http::Response> library_image(const http::Request& request);
  boost::asio::awaitable<http::Response> image_upload(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> image_download(const http::Request& request, const db::Identity& identity);
  boost::asio::awaitable<http::Response> image_copy(const http::Request& request, const db::Identity& identity);

  std::filesystem::path object_path(const std::string& file_id) const;
  std::filesystem::path brand_object_path(const std::string& asset_id) const;
  std::filesystem::path image_path(const std::string& asset_id) const;

  const Settings& settings_;
  UploadWindow upload_window_;
  db::Pools& requests_;
  boost::asio::any_io_executor blocking_;
  std::string public_url_;
  DwgConverter converter_;
};

}  // namespace zunta::backend::files
