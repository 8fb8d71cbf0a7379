# Products and the local product cache.
velmo_add_test(catalogue_product_rules SOURCES tst_productrules.cpp LINKS velmo_catalogue)
velmo_add_test(catalogue_product_service SOURCES tst_productservice.cpp LINKS velmo_catalogue)
velmo_add_test(catalogue_product_cache SOURCES tst_productcache.cpp LINKS velmo_catalogue)
velmo_add_test(catalogue_product_sync SOURCES tst_productsync.cpp LINKS velmo_catalogue)
