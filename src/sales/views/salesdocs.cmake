# The sales-area screens: sales history, a bill, the return screen, returns and sold items.
# Included by this folder's CMakeLists.txt once velmo_sales_views exists.
target_sources(velmo_sales_views PRIVATE
  salesdocwidgets.h salesdocwidgets.cpp
  adminpindialog.h adminpindialog.cpp
  saleshistoryview.h saleshistoryview.cpp
  saledetailview.h saledetailview.cpp
  salesreturnview.h salesreturnview.cpp
  salesreturnlistview.h salesreturnlistview.cpp
  salesdocsroutes.h salesdocsroutes.cpp
)
target_link_libraries(velmo_sales_views PUBLIC velmo_printing_views velmo_reporting_views)
