"""The sample user document (resources/search.json) and the pictures its items name.

Users and their closets are listed here once; loans are declared as (item id, borrower id) and
the borrower's "borrowed" list receives an exact copy of the lent closet item, so the copies can
never drift from the originals.
"""

import json

from garments import Garment

SIGNED_IN_USER = 123

# user_ID, display name, profile picture, distance
USERS = [
    (101, "Maya R.", "profile_maya", "0.6 mi"),
    (102, "Orla K.", "profile_orla", "1.4 mi"),
    (104, "Tamsin B.", "profile_tamsin", "2.2 mi"),
    (SIGNED_IN_USER, "Wren A.", "profile_wren", "0.1 mi"),
    (107, "Noor H.", "profile_noor", "0.9 mi"),
    (110, "Bea L.", "profile_bea", "3.1 mi"),
    (115, "Idris M.", "profile_idris", "4.6 mi"),
    (118, "Jonah P.", "profile_jonah", "1.8 mi"),
    (121, "Priya S.", "profile_priya", "2.7 mi"),
]

# The catalogue picture of every item image name.
PICTURES = {
    "shirt_white": Garment("shirt", "white"),
    "shirt_red_plaid": Garment("shirt", "red", "plaid"),
    "shirt_navy_striped": Garment("shirt", "navy", "striped"),
    "shirt_blue": Garment("shirt", "blue"),
    "shirt_pink": Garment("shirt", "pink"),
    "shirt_green_striped": Garment("shirt", "green", "striped"),
    "shirt_orange": Garment("shirt", "orange"),
    "tee_purple_graphic": Garment("tee", "purple", style="graphic"),
    "tee_orange": Garment("tee", "orange"),
    "tee_yellow_striped": Garment("tee", "yellow", "striped"),
    "pant_yellow_corduroy": Garment("pant", "yellow", style="corduroy"),
    "pant_grey": Garment("pant", "grey"),
    "pant_black_denim": Garment("pant", "black", "denim", style="skinny"),
    "pant_navy_wide": Garment("pant", "navy", style="wide"),
    "pant_blue_denim": Garment("pant", "denim", "denim"),
    "pant_green": Garment("pant", "green"),
    "pant_black": Garment("pant", "black", style="wide"),
    "skirt_blue_denim": Garment("skirt", "denim", "denim"),
    "skirt_pink_pleated": Garment("skirt", "pink", style="pleated"),
    "skirt_green_satin": Garment("skirt", "green", style="satin"),
    "skirt_black_mini": Garment("skirt", "black", style="mini"),
    "skirt_grey_plaid": Garment("skirt", "grey", "plaid", style="pleated"),
    "skirt_navy_midi": Garment("skirt", "navy", style="midi"),
    "shorts_blue_denim": Garment("shorts", "denim", "denim", style="cutoff"),
    "shorts_white": Garment("shorts", "white", style="sport"),
    "shorts_orange": Garment("shorts", "orange"),
    "shorts_pink": Garment("shorts", "pink", style="sport"),
    "shorts_black_cargo": Garment("shorts", "black", style="cargo"),
    "shorts_red": Garment("shorts", "red", style="sport"),
    "shorts_purple_velvet": Garment("shorts", "purple", style="velvet"),
    "dress_black_slip": Garment("dress", "black", style="slip"),
    "dress_yellow_sundress": Garment("dress", "yellow", style="sundress"),
    "dress_red_midi": Garment("dress", "red", style="midi"),
    "dress_blue_dots": Garment("dress", "blue", "dots", style="midi"),
    "dress_purple_wrap": Garment("dress", "purple", style="wrap"),
    "dress_green_maxi": Garment("dress", "green", style="maxi"),
    "dress_white_lace": Garment("dress", "white", style="lace"),
    "dress_pink_midi": Garment("dress", "pink", style="sundress"),
    "jacket_green_utility": Garment("jacket", "green", style="utility"),
    "jacket_black_leather": Garment("jacket", "black", style="leather"),
    "jacket_grey_coat": Garment("jacket", "grey", style="coat"),
    "jacket_red_puffer": Garment("jacket", "red", style="puffer"),
    "jacket_yellow_rain": Garment("jacket", "yellow", style="rain"),
    "jacket_navy_bomber": Garment("jacket", "navy", style="bomber"),
    "jacket_blue_denim": Garment("jacket", "lightdenim", "denim", style="denim"),
    "jacket_white_cropped": Garment("jacket", "white", style="cropped"),
}

# owner, item_id, name, image, colour, size, price, category, distance
CLOSETS = [
    (101, 1001, "Yellow sundress", "dress_yellow_sundress", "yellow", "M", 11, "dress", "0.6 mi"),
    (101, 1002, "Red flannel shirt", "shirt_red_plaid", "red", "L", 7, "shirt", "0.6 mi"),
    (101, 1003, "Pink pleated skirt", "skirt_pink_pleated", "pink", "XS", 8.5, "skirt", "0.7 mi"),
    (101, 1004, "Grey wool trousers", "pant_grey", "grey", "S", 10, "pant", "0.6 mi"),
    (101, 1005, "Denim cut-off shorts", "shorts_blue_denim", "blue", "M", 5, "shorts", "0.5 mi"),
    (101, 1006, "Red midi dress", "dress_red_midi", "red", "S", 16, "dress", "0.6 mi"),
    (102, 1007, "Black leather jacket", "jacket_black_leather", "black", "M", 25, "jacket", "1.4 mi"),
    (102, 1008, "Striped navy shirt", "shirt_navy_striped", "navy", "S", 6, "shirt", "1.3 mi"),
    (102, 1009, "Green satin skirt", "skirt_green_satin", "green", "M", 9, "skirt", "1.4 mi"),
    (102, 1010, "White tennis shorts", "shorts_white", "white", "S", 4.5, "shorts", "1.5 mi"),
    (102, 1011, "Blue polka dot dress", "dress_blue_dots", "blue", "L", 13.5, "dress", "1.4 mi"),
    (104, 1012, "Orange linen shorts", "shorts_orange", "orange", "L", 4, "shorts", "2.2 mi"),
    (104, 1013, "Blue oxford shirt", "shirt_blue", "blue", "XL", 7.5, "shirt", "2.1 mi"),
    (104, 1014, "Black skinny jeans", "pant_black_denim", "black", "S", 8, "pant", "2.2 mi"),
    (104, 1015, "Purple wrap dress", "dress_purple_wrap", "purple", "M", 15, "dress", "2.3 mi"),
    (104, 1016, "Grey wool coat", "jacket_grey_coat", "grey", "L", 18, "jacket", "2.2 mi"),
    (SIGNED_IN_USER, 1017, "Blue denim skirt", "skirt_blue_denim", "blue", "S", 6.5, "skirt", "0.3 mi"),
    (SIGNED_IN_USER, 1018, "White linen shirt", "shirt_white", "white", "M", 8, "shirt", "0.3 mi"),
    (SIGNED_IN_USER, 1019, "Mustard corduroy trousers", "pant_yellow_corduroy", "yellow", "M", 9.5,
     "pant", "0.3 mi"),
    (SIGNED_IN_USER, 1020, "Black slip dress", "dress_black_slip", "black", "S", 14, "dress", "0.3 mi"),
    (SIGNED_IN_USER, 1021, "Olive utility jacket", "jacket_green_utility", "green", "M", 12, "jacket",
     "0.3 mi"),
    (107, 1022, "Navy wide-leg trousers", "pant_navy_wide", "navy", "M", 9, "pant", "0.9 mi"),
    (107, 1023, "Pink silk blouse", "shirt_pink", "pink", "S", 10.5, "shirt", "0.8 mi"),
    (107, 1024, "Black mini skirt", "skirt_black_mini", "black", "XS", 6, "skirt", "0.9 mi"),
    (107, 1025, "Green maxi dress", "dress_green_maxi", "green", "L", 17.5, "dress", "1.0 mi"),
    (107, 1026, "Red puffer jacket", "jacket_red_puffer", "red", "XL", 14, "jacket", "0.9 mi"),
    (110, 1027, "Yellow rain jacket", "jacket_yellow_rain", "yellow", "S", 11.5, "jacket", "3.1 mi"),
    (110, 1028, "Blue denim jeans", "pant_blue_denim", "blue", "L", 7, "pant", "3.0 mi"),
    (110, 1029, "Pink summer shorts", "shorts_pink", "pink", "XS", 3, "shorts", "3.2 mi"),
    (110, 1030, "White lace dress", "dress_white_lace", "white", "XS", 19, "dress", "3.1 mi"),
    (110, 1031, "Purple graphic tee", "tee_purple_graphic", "purple", "M", 3.5, "shirt", "3.1 mi"),
    (115, 1032, "Black cargo shorts", "shorts_black_cargo", "black", "L", 5.5, "shorts", "4.6 mi"),
    (115, 1033, "Green rugby shirt", "shirt_green_striped", "green", "XL", 8, "shirt", "4.8 mi"),
    (115, 1034, "Olive chinos", "pant_green", "green", "XL", 8.5, "pant", "4.6 mi"),
    (115, 1035, "Navy bomber jacket", "jacket_navy_bomber", "navy", "XL", 13, "jacket", "4.5 mi"),
    (115, 1036, "Orange pocket tee", "tee_orange", "orange", "L", 3, "shirt", "4.6 mi"),
    (118, 1037, "Light denim jacket", "jacket_blue_denim", "blue", "L", 12.5, "jacket", "1.8 mi"),
    (118, 1038, "Red running shorts", "shorts_red", "red", "M", 4, "shorts", "1.7 mi"),
    (118, 1039, "Black linen trousers", "pant_black", "black", "M", 9, "pant", "1.8 mi"),
    (118, 1040, "Yellow striped tee", "tee_yellow_striped", "yellow", "S", 3.5, "shirt", "1.9 mi"),
    (121, 1041, "Grey plaid skirt", "skirt_grey_plaid", "grey", "L", 7.5, "skirt", "2.7 mi"),
    (121, 1042, "Navy midi skirt", "skirt_navy_midi", "navy", "XL", 8, "skirt", "2.6 mi"),
    (121, 1043, "Pink midi dress", "dress_pink_midi", "pink", "XL", 14.5, "dress", "2.7 mi"),
    (121, 1044, "Purple velvet shorts", "shorts_purple_velvet", "purple", "S", 6, "shorts", "2.8 mi"),
    (121, 1045, "White cropped jacket", "jacket_white_cropped", "white", "XS", 10, "jacket", "2.7 mi"),
    (121, 1046, "Orange silk shirt", "shirt_orange", "orange", "M", 9, "shirt", "2.7 mi"),
]

# item_id lent out -> borrower's user_ID
LOANS = {
    1001: SIGNED_IN_USER,   # Maya's yellow sundress
    1007: SIGNED_IN_USER,   # Orla's leather jacket
    1022: SIGNED_IN_USER,   # Noor's wide-leg trousers
    1017: 104,              # Wren's denim skirt, to Tamsin
    1019: 118,              # Wren's corduroy trousers, to Jonah
    1041: 110,              # Priya's plaid skirt, to Bea
    1035: 102,              # Idris's bomber, to Orla
}


def item_record(row) -> dict:
    owner, item_id, name, image, colour, size, price, category, distance = row
    borrower = LOANS.get(item_id)
    return {
        "item_id": item_id,
        "name": name,
        "owner": owner,
        "borrowed": borrower is not None,
        "borrowed_by": borrower or 0,
        "image": image,
        "color": colour,
        "size": size,
        "price": price,
        "category": category,
        "distance": distance,
    }


def build_users() -> list[dict]:
    items = [item_record(row) for row in CLOSETS]
    users = []
    for user_id, name, picture, distance in USERS:
        users.append({
            "user_ID": user_id,
            "profPic": picture,
            "owner": name,
            "distance": distance,
            "borrowed": [dict(item) for item in items if item["borrowed_by"] == user_id and item["borrowed"]],
            "closet": [item for item in items if item["owner"] == user_id],
        })
    return users


def document_text() -> str:
    return json.dumps(build_users(), indent=2, ensure_ascii=False) + "\n"
