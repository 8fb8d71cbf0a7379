# Saved bills, returns and sold items: services and the return rules. Included by this folder's
# CMakeLists.txt once velmo_sales exists.
target_sources(velmo_sales PRIVATE
  salesdocservices.h salesdocservices.cpp
  salesreturnform.h salesreturnform.cpp
  salesdocs.h salesdocs.cpp
)
