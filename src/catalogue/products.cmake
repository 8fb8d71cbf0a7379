# Products (records, rules, services, screens) and the local product cache. Included by this
# folder's CMakeLists.txt once velmo_catalogue and velmo_catalogue_views exist.

target_sources(velmo_catalogue PRIVATE
  product.h product.cpp
  productservice.h productservice.cpp
  productform.h productform.cpp
  productlist.h productlist.cpp
  productcache/productcachedb.h productcache/productcachedb.cpp
  productcache/productsyncservice.h productcache/productsyncservice.cpp
)
target_link_libraries(velmo_catalogue PUBLIC Qt6::Sql)
