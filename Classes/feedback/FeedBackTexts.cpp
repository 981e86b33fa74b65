#include "FeedBackTexts.h"

#include "engine/services/Application.h"

namespace {

constexpr FeedBackTexts kEnglish{
    "Draw on the screenshot to highlight it or add text.",
    "Alert",
    "Cancel",
    "Send",
    "Enter your email...",
    "Type your feedback here...",
    "Please enter a valid email to allow us to get back to you.",
    "Your feedback has been received. Thank you for helping us to improve.",
    "Thank You",
    "Something is wrong, Please try again letter!!",
};

constexpr FeedBackTexts kSpanish{
    "Dibujar en la pantalla para resaltar o añadir texto.",
    "alerta",
    "cancelar",
    "enviar",
    "Ingrese su correo electrónico...",
    "Escriba sus comentarios aquí...",
    "Por favor, introduzca un email válido que nos permita llegar de nuevo a usted.",
    "Su respuesta ha sido recibida. Gracias por ayudarnos a mejorar usted.",
    "Gracias",
    "Algo está mal, por favor, inténtelo de nuevo carta.",
};

constexpr FeedBackTexts kRussian{
    "Нарисуйте на скриншоте, чтобы выделить его или добавить текст.",
    "тревога",
    "отменить",
    "послать",
    "Введите адрес электронной почты...",
    "Введите ваше мнение здесь...",
    "Пожалуйста, введите действительный адрес электронной почты, чтобы мы могли вернуться к вам.",
    "Ваша обратная связь была получена. Спасибо за помощь нам улучшить.",
    "Спасибо",
    "Что-то не так, пожалуйста, попробуйте еще раз письмо.",
};

constexpr FeedBackTexts kJapanese{
    "それを強調したり、テキストを追加するスクリーン上に描画.",
    "警告",
    "キャンセル",
    "送信",
    "あなたのメールアドレスを入力...",
    "ここにあなたのフィードバックを入力...",
    "私たちはあなたに戻って取得できるようにするために有効なメールアドレスを入力してください.",
    "あなたのフィードバックが受信されている。私たちは改善にご協力いただきありがとうございます。",
    "ありがとうございました",
    "何かが間違っている、手紙、もう一度試してください",
};

}  // namespace

const FeedBackTexts& feedBackTextsFor(const std::string& languageCode) {
    if (languageCode == "es") return kSpanish;
    if (languageCode == "ru") return kRussian;
    if (languageCode == "ja") return kJapanese;
    return kEnglish;
}

const FeedBackTexts& feedBackTexts() { return feedBackTextsFor(engine::Application::currentLanguageCode()); }
