# Products (records, rules, services, screens) and the local product cache. Included by this
# folder's CMakeLists.txt once velmo_catalogue and velmo_catalogue_views exist.

target_sources(velmo_catalogue PRIVATE
  product.h product.cpp
  productservice.h productservice.cpp
  productform.h productform.cpp
  productlist.h productlist.cpp
  productfields.h productfields.cpp
  productcorrection.h productcorrection.cpp
  productimport.h productimport.cpp
  productcache/productcachedb.h productcache/productcachedb.cpp
  productcache/productsyncservice.h productcache/productsyncservice.cpp
  productcache/productcatalogue.h productcache/productcatalogue.cpp
)
target_link_libraries(velmo_catalogue PUBLIC Qt6::Sql)

target_sources(velmo_catalogue_views PRIVATE
  views/productlistview.h views/productlistview.cpp
  views/productformview.h views/productformview.cpp
  views/productdetailsview.h views/productdetailsview.cpp
  views/productsearchzone.h views/productsearchzone.cpp
  views/productselectordialog.h views/productselectordialog.cpp
  views/productdialogs.h views/productdialogs.cpp
  views/productroutes.h views/productroutes.cpp
  views/productimportexportview.h views/productimportexportview.cpp
)
# The header's catalogue sync bar is a hook of the shell.
target_link_libraries(velmo_catalogue_views PUBLIC velmo_shell)
# The product list's "Report" opens the shared report dialog.
target_link_libraries(velmo_catalogue_views PUBLIC velmo_reporting_views)
