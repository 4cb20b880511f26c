// The authored services objects "_TarvixAds" and "_TarvixExtra": the values the library is
// started with. The advertising account is not authored here: it comes from the user's settings.
#include "services_bridge/tarvix.h"

namespace tarvix {

void AuthorAds(Ads& a) {
    a.m_name = "_TarvixAds";
    a.m_storeType = StoreType::GooglePlay;
    a.m_GooglePlay_PackageName = "town.carcare.game";
    a.m_Huawei_AppID = "";
    a.m_Apple_AppID = "";
    a.m_isTesting = false;
    a.m_contentRating = ContentRating::Children;
    a.m_isClienIDUsing = false;
    a.m_isShowRequestPermissionPolicy = false;
    a.m_yourPolicyLink = "";
    // A game for small children: only the maker's own rewarded offers, which the player starts.
    a.m_isAdmob = false;
    a.m_isFacebook = false;
    a.m_isThirdVideo = false;
    a.m_isTarvixAdvertising = true;
    a.m_isCrossPromotion = false;
    a.m_isExchange = false;
    a.m_isHuAds = false;
    a.m_isAppLovin = false;
    a.m_bannerIsUse = false;
    a.m_bannerStartAwake = false;
    a.m_bannerIsBackgraund = false;
    a.m_bannerBackgraungColor = {1, 1, 1, 1};
    a.m_bannerGravity = BannerGravity::Bottom;
    a.m_interstitialIsUse = false;
    a.m_interstitialPeriodShow = 0;
    a.m_rewardIsUse = true;
}

void AuthorExtra(Extra& e) {
    e.m_name = "_TarvixExtra";
    e.m_urlYourSite = "https://tarvix.example";
    e.m_developerName = "Tarvix";
}

}  // namespace tarvix
